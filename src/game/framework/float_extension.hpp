#pragma once
// The short amount texts shown everywhere ("12.3K", "1.23M"), in the device's number culture.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/culture.hpp"

namespace dh::game {

struct FloatExtension {
  // Suffix by number of thousands groups.
  static constexpr std::array<std::string_view, 8> Digits = {"", "K", "M", "B", "T", "aa", "bb", "cc"};

  // Amounts from 10^24 on keep the last suffix ("1E+03cc"): the table has no further one.
  [[nodiscard]] static std::string Format(float val, const Culture& culture = Culture::current());
  // Money and other counted amounts, where a fraction means nothing: the whole amount held, never
  // more ("6.67" reads "6"; below 10,000 every digit, from there three digits cut down, "999K" for
  // 999,600), except that a positive amount below 1 keeps its fraction rather than reading "0".
  [[nodiscard]] static std::string FormatWhole(float val, const Culture& culture = Culture::current());
  // For amounts that may be endless: "∞" from 100,000 on.
  [[nodiscard]] static std::string EthernityFormat(float val, const Culture& culture = Culture::current());
  // Rounds to a step of two or three leading digits (1234 -> 1230, 2345 -> 2350, 5678 -> 5700).
  // A negative value is rounded as its magnitude; 0, infinities and NaN come back unchanged.
  [[nodiscard]] static float NiceNumber(float val);
};

}  // namespace dh::game
