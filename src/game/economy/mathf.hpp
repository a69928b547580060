#pragma once
// The single-precision arithmetic of the balance formulas and the fish generation. Each function
// widens its float argument to double, computes there and narrows the result back to float, so a
// formula gives the same 32-bit value on every machine the game has shipped to (a power of 1.03f is
// a power of the float nearest 1.03, not of 1.03 itself).
#include <cmath>

#include "engine/core/number_text.hpp"

namespace dh::game::Mathf {

[[nodiscard]] inline float Pow(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
[[nodiscard]] inline float Floor(float x) {
  return static_cast<float>(std::floor(static_cast<double>(x)));
}
[[nodiscard]] inline float Log10(float x) {
  return static_cast<float>(std::log10(static_cast<double>(x)));
}
// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
[[nodiscard]] inline float Round(float x) {
  return dh::roundHalfEven(x);
}
// Drops the fraction towards zero. Kept in float: the int the game once went through would overflow
// for the health of fish above level 50.
[[nodiscard]] inline float Truncate(float x) {
  return static_cast<float>(std::trunc(static_cast<double>(x)));
}
// Towards zero, saturating at the int range (NaN gives 0).
[[nodiscard]] inline int TruncateToInt(float x) {
  const double t = std::trunc(static_cast<double>(x));
  if (!(t == t)) return 0;
  if (t >= 2147483647.0) return 2147483647;
  if (t <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(t);
}
[[nodiscard]] inline float Min(float a, float b) {
  return a < b ? a : b;
}
[[nodiscard]] inline int Min(int a, int b) {
  return a < b ? a : b;
}
[[nodiscard]] inline float Max(float a, float b) {
  return a > b ? a : b;
}

}  // namespace dh::game::Mathf
