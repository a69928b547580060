/*
 * Turns amounts into short texts and rounds amounts to tidy steps. The three formatters first deal
 * with zero, small values and their own special ranges, then scale what is left by thousands
 * groups and add a suffix from Digits. Format and EthernityFormat share withSuffix, which rounds;
 * FormatWhole does its own scaling in double because it must cut down and never show more than is
 * held.
 */
#include "game/framework/float_extension.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/number_text.hpp"
#include "game/economy/mathf.hpp"

namespace dh::game {

namespace {

// G3 of the amount in its thousands group, with the group's suffix. The group comes from the
// single-precision logarithm: 1e12f (999,999,995,904 as a float) reads as 12 digits and shows "1T".
std::string withSuffix(float val, const Culture& culture) {
  // Infinity and NaN have no usable group, and casting their logarithm to int would be undefined.
  if (!std::isfinite(val)) return formatGeneral(static_cast<double>(val), 3, culture);
  constexpr int lastGroup = static_cast<int>(FloatExtension::Digits.size()) - 1;
  // Callers pass finite values of at least 1 here, so the index is not negative. 12345 has
  // logarithm 4.09, so group 1, m = 12.345 and, to three digits, 12.3 with "K".
  int groups = static_cast<int>(Mathf::Log10(val)) / 3;
  if (groups > lastGroup) groups = lastGroup;
  const float m = val / Mathf::Pow(10.0f, static_cast<float>(3 * groups));
  std::string text = formatGeneral(static_cast<double>(m), 3, culture);
  text += FloatExtension::Digits[static_cast<std::size_t>(groups)];
  return text;
}

}  // namespace

std::string FloatExtension::Format(float val, const Culture& culture) {
  if (val == 0.0f) return "0";
  if (val < 0.0f) return "-" + Format(-val, culture);
  if (val < 1.0f) return formatGeneral(static_cast<double>(val), 2, culture);
  // Four-digit amounts are written in full: 1234 stays 1234 instead of becoming 1.23K.
  if (val >= 1000.0f && val < 10000.0f) return formatFixed0(static_cast<double>(val), culture);
  return withSuffix(val, culture);
}

std::string FloatExtension::FormatWhole(float val, const Culture& culture) {
  if (!std::isfinite(val)) return Format(val, culture);
  if (val < 0.0f) return "-" + FormatWhole(-val, culture);
  if (val > 0.0f && val < 1.0f) return Format(val, culture);
  const double whole = std::floor(static_cast<double>(val));
  if (whole < 10000.0) return formatFixed0(whole, culture);
  constexpr int lastGroup = static_cast<int>(Digits.size()) - 1;
  const int groups = std::min(static_cast<int>(std::floor(std::log10(whole))) / 3, lastGroup);
  double m = whole / std::pow(10.0, 3.0 * groups);
  // Three significant digits, cut down; the small margin keeps 12.3 from reading 12.2.
  const int decimals = m >= 100.0 ? 0 : (m >= 10.0 ? 1 : 2);
  const double scale = std::pow(10.0, decimals);
  // 1,239,999 gives m = 1.239999 and scale 100; 123.9999 is cut to 123, so it reads 1.23M where
  // rounding would show 1.24M.
  m = std::floor(m * scale + 1e-6) / scale;
  // m reaches 1000 only in the last group, where three digits would force exponent form; seven
  // keep it a plain number for longer.
  return formatGeneral(m, m >= 1000.0 ? 7 : 3, culture) + std::string(Digits[static_cast<std::size_t>(groups)]);
}

std::string FloatExtension::EthernityFormat(float val, const Culture& culture) {
  if (val == 0.0f) return "0";
  if (val >= 100000.0f) return "\u221e";
  if (val < 1.0f) return formatGeneral(static_cast<double>(val), 1, culture);
  if (val >= 1000.0f && val < 10000.0f) return formatFixed0(static_cast<double>(val), culture);
  return withSuffix(val, culture);
}

// The leading digit sets the step. 1234 has lead 1 and step 10 (123.4 to 123), 2345 has lead 2 and
// step 50 (46.9 to 47), 5678 has lead 5 and step 100 (56.78 to 57).
float FloatExtension::NiceNumber(float val) {
  if (val == 0.0f || !std::isfinite(val)) return val;
  if (val < 0.0f) return -NiceNumber(-val);
  const int p = static_cast<int>(Mathf::Log10(val));
  const int lead = Mathf::TruncateToInt(val / Mathf::Pow(10.0f, static_cast<float>(p)));
  float step = 1.0f;
  if (lead == 1) {
    step = Mathf::Pow(10.0f, static_cast<float>(p - 2));
  } else if (lead >= 2 && lead <= 4) {
    step = 0.5f * Mathf::Pow(10.0f, static_cast<float>(p - 1));
  } else if (lead > 4) {
    step = Mathf::Pow(10.0f, static_cast<float>(p - 1));
  }
  return step * Mathf::Round(val / step);
}

}  // namespace dh::game
