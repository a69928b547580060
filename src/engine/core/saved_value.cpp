/*
 * Checks saved values and repairs the bad ones. readInt looks a key up, tests its kind, then its
 * range through checkRange, which repairs its argument in place and returns the reason, or an
 * empty text when nothing was wrong. A refused value is copied by keepAside before the repaired
 * one overwrites it, so the original is not lost.
 */
#include "engine/core/saved_value.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"

namespace dh::saved {

namespace {

const char* kindName(const StoreValue& v) {
  switch (v.index()) {
    case 0:
      return "an integer";
    case 1:
      return "a float";
    default:
      return "a text";
  }
}

template <class R>
std::string checkReal(R& value, R min, R max, R fallback) {
  // Must come before the range test: a NaN compares false with both bounds and would pass it.
  if (!std::isfinite(value)) {
    std::string reason = fmt::format("{} is not a finite number; using {}", value, fallback);
    value = fallback;
    return reason;
  }
  if (value < min || value > max) {
    const R clamped = std::clamp(value, min, max);
    std::string reason = fmt::format("{} is outside {} to {}; using {}", value, min, max, clamped);
    value = clamped;
    return reason;
  }
  return {};
}

}  // namespace

std::string asideKey(std::string_view key) {
  std::string aside(key);
  aside += kAsideSuffix;
  return aside;
}

void keepAside(std::string_view key, const StoreValue& original, std::string_view reason, std::string_view owner) {
  const std::string aside = asideKey(key);
  if (owner.empty())
    log::error("saved value under key {} refused ({}); {} kept under {}", key, reason, kindName(original), aside);
  else
    log::error("saved value \"{}\" under key {} refused ({}); {} kept under {}", owner, key, reason,
               kindName(original), aside);
  store().setValue(aside, original);
}

void keepHeldAside(std::string_view key, std::string_view reason, std::string_view owner) {
  if (const std::optional<StoreValue> held = store().value(key)) keepAside(key, *held, reason, owner);
}

std::int32_t readInt(std::string_view key, std::int32_t fallback, std::int32_t min, std::int32_t max) {
  KeyValueStore& s = store();
  const std::optional<StoreValue> held = s.value(key);
  // An absent key stays absent: the fallback is returned, not stored.
  if (!held) return fallback;
  const std::int32_t* number = std::get_if<std::int32_t>(&*held);
  if (number == nullptr) {
    keepAside(key, *held, fmt::format("{} where an integer belongs; using {}", kindName(*held), fallback));
    // Pass a fallback within min and max: it is stored without a range check, and the next read
    // would refuse one outside them.
    s.setInt(key, fallback);
    return fallback;
  }
  std::int32_t value = *number;
  if (std::string reason = checkRange(value, min, max); !reason.empty()) {
    // `held` still has the original number here; `value` is already the clamped one.
    keepAside(key, *held, reason);
    s.setInt(key, value);
  }
  return value;
}

std::string checkRange(float& value, float min, float max, float fallback) {
  return checkReal(value, min, max, fallback);
}

std::string checkRange(double& value, double min, double max, double fallback) {
  return checkReal(value, min, max, fallback);
}

std::string checkRange(std::int32_t& value, std::int32_t min, std::int32_t max) {
  if (value >= min && value <= max) return {};
  const std::int32_t clamped = std::clamp(value, min, max);
  // Built before `value` changes, so that it names both numbers: 120 in 0 to 100 gives "120 is
  // outside 0 to 100; using 100".
  std::string reason = fmt::format("{} is outside {} to {}; using {}", value, min, max, clamped);
  value = clamped;
  return reason;
}

}  // namespace dh::saved
