#pragma once
// The presentation framework's simpler amount text: "1.5 K", "2.15 B", "999 " (a space before the
// suffix, also when there is none).
#include <array>
#include <string>
#include <string_view>

#include "engine/core/culture.hpp"

namespace dh::game {

struct ToLargeNumbers {
  static constexpr std::array<std::string_view, 6> NumberPostfix = {"", "K", "M", "B", "T", "Q"};

  // From 10^18 on the number keeps the last suffix ("1000 Q"): the table has no further one.
  [[nodiscard]] static std::string Convert(int value, const Culture& culture = Culture::current());
  [[nodiscard]] static std::string Convert(float value, const Culture& culture = Culture::current());
};

}  // namespace dh::game
