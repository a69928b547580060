/*
 * Shortens an amount for display: both overloads divide by 1000 until the number is below 1000 or
 * the suffix table ends, counting the steps, and text() prints the result with the suffix of that
 * count.
 */
#include "game/framework/to_large_numbers.hpp"

#include <cmath>

#include "engine/core/number_text.hpp"

namespace dh::game {

namespace {

constexpr std::size_t lastPostfix = ToLargeNumbers::NumberPostfix.size() - 1;

// Two decimals, halves to even, on the double value: scaled, rounded, scaled back.
std::string text(float x, std::size_t postfix, const Culture& culture) {
  // Rounding comes after the scaling, so 999999 becomes 999.999 and prints as "1000 K", not "1 M".
  const double rounded = roundHalfEven(static_cast<double>(x) * 100.0) / 100.0;
  std::string out = formatRoundTrip(rounded, culture);
  out += ' ';
  out += ToLargeNumbers::NumberPostfix[postfix];
  return out;
}

}  // namespace

std::string ToLargeNumbers::Convert(int value, const Culture& culture) {
  float x = static_cast<float>(value);
  std::size_t i = 0;
  if (value > 999) {
    do {
      x /= 1000.0f;
      ++i;
    } while (x >= 1000.0f && i < lastPostfix);
  }
  return text(x, i, culture);
}

std::string ToLargeNumbers::Convert(float value, const Culture& culture) {
  float x = value;
  std::size_t i = 0;
  while (x >= 1000.0f && i < lastPostfix) {
    x /= 1000.0f;
    ++i;
  }
  return text(x, i, culture);
}

}  // namespace dh::game
