#include "game/fish/fish_component.hpp"

#include <array>

namespace dh::game {

namespace {
constexpr std::array<std::string_view, 8> classNames = {"normalSlow",   "normalFast",   "escaperSlow", "escaperFast",
                                                        "attackerSlow", "attackerFast", "easyFish",
                                                        "attackerAcceleration"};
constexpr std::array<std::string_view, 3> behaviorNames = {"normal", "attacker", "escaper"};
}  // namespace

std::string_view fishMomementClassName(FishMomementClasses value) {
  auto i = static_cast<std::size_t>(value);
  return i < classNames.size() ? classNames[i] : std::string_view{};
}

std::optional<FishMomementClasses> parseFishMomementClass(std::string_view name) {
  for (std::size_t i = 0; i < classNames.size(); ++i) {
    if (classNames[i] == name) return static_cast<FishMomementClasses>(i);
  }
  return std::nullopt;
}

std::string_view fishBehaviorTypeName(FishBehaviorType value) {
  auto i = static_cast<std::size_t>(value);
  return i < behaviorNames.size() ? behaviorNames[i] : std::string_view{};
}

}  // namespace dh::game
