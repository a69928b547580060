#include "game/state/player_prefs_extension.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"
#include "engine/core/round_trip_text.hpp"
#include "engine/core/saved_value.hpp"
#include "game/state/saveable_variable.hpp"

namespace dh::game {

void keepUnreadableStoredText(std::string_view key, std::string_view text, std::string_view reason) {
  saved::keepAside(key, StoreValue(std::string(text)), reason);
}

void PlayerPrefsExtension::SetBool(std::string_view name, bool booleanValue) {
  store().setInt(name, booleanValue ? 1 : 0);
}

// A flag is 1 or 0; anything else is a damaged flag, clamped into them.
bool PlayerPrefsExtension::GetBool(std::string_view name) {
  return saved::readInt(name, 0, 0, 1) == 1;
}

bool PlayerPrefsExtension::GetBool(std::string_view name, bool defaultValue) {
  return saved::readInt(name, defaultValue ? 1 : 0, 0, 1) == 1;
}

void PlayerPrefsExtensions::SetDouble(std::string_view key, double value) {
  SetDouble(key, value, Culture::current());
}

void PlayerPrefsExtensions::SetDouble(std::string_view key, double value, const Culture& culture) {
  // Saved often (a mine's last crediting every 50 frames): formatted without a new string.
  std::array<char, kRoundTripChars> text;
  store().setString(key, formatRoundTripInto(value, text, culture));
}

namespace {
// A text saved under another culture than today's (the player changed the device's language): the
// round-trip form has no group separators, so its one ',' or '.' can only be the decimal separator.
std::optional<double> parseInAnyCulture(std::string_view text) {
  std::string dotted(text);
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  return parseDouble(dotted, Culture::invariant());
}
}  // namespace

double PlayerPrefsExtensions::GetDouble(std::string_view key) {
  const std::optional<StoreValue> held = store().value(key);
  if (!held) return 0.0;
  const std::string* text = std::get_if<std::string>(&*held);
  if (text == nullptr) {
    saved::keepAside(key, *held, "a number where its text belongs; using 0");
    return 0.0;
  }
  std::optional<double> value = parseDouble(*text, Culture::current());
  if (!value) value = parseInAnyCulture(*text);
  if (!value) {
    saved::keepAside(key, *held, "not a number; using 0");
    return 0.0;
  }
  if (!std::isfinite(*value)) {
    saved::keepAside(key, *held, "not a finite number; using 0");
    return 0.0;
  }
  return *value;
}

}  // namespace dh::game
