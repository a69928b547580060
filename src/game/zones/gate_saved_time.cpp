/*
 * Keeps one text per gate in the key-value store and turns it into seconds for the countdown.
 */
#include "game/zones/gate_saved_time.hpp"

#include <algorithm>
#include <optional>
#include <variant>
#include <fmt/format.h>

#include "engine/core/key_value_store.hpp"
#include "engine/core/number_text.hpp"
#include "engine/core/saved_value.hpp"
#include "game/state/saveable_variable.hpp"

namespace dh::game {

namespace {
constexpr std::string_view kNone = "none";
}

std::string gateSaveKey(std::int32_t saveId) { return fmt::format("gateLastOnline {}", saveId); }

std::optional<double> readGateBuyTime(std::int32_t saveId) {
  const std::string key = gateSaveKey(saveId);
  const std::optional<StoreValue> held = store().value(key);
  if (!held) return std::nullopt;
  // A held value that is not a string skips this block and is treated like an unreadable text.
  if (const std::string* text = std::get_if<std::string>(&*held)) {
    if (*text == kNone) return std::nullopt;
    if (const std::optional<DateTime> bought = parseGeneralDate(*text)) return bought->totalSeconds();
  }
  // The old value is put aside before the next line overwrites it.
  saved::keepAside(key, *held, "not a purchase time; the gate counts as not bought");
  store().setString(key, kNone);
  return std::nullopt;
}

void writeGateBuyTime(std::int32_t saveId, const DateTime& localTime) {
  store().setString(gateSaveKey(saveId), formatGeneralDate(localTime));
}

void writeGateClosed(std::int32_t saveId) { store().setString(gateSaveKey(saveId), kNone); }

double gateTimeLeft(std::int32_t openTime, double buySeconds, double nowSeconds) {
  // With openTime 60 and a purchase at 100, the result is 30 at 130, -10 at 170 and 60, not 70, at
  // 90. Negative results are kept: they tell the caller that the time has run out.
  return std::min(static_cast<double>(openTime), static_cast<double>(openTime) - (nowSeconds - buySeconds));
}

}  // namespace dh::game
