/*
 * Translates stat and item types to their names and back. Each enumeration has one table, indexed
 * by the enumerator's number and used in both directions, so a name that is given out also parses
 * back to its type.
 */
#include "game/state/stat_types.hpp"

#include <array>

namespace dh::game {

namespace {

// Order matters: position i names stat number i, so "speed" stands at 1. Naming fewer than the
// declared size still compiles and leaves empty names at the end.
constexpr std::array<std::string_view, buy_types::statTypeCount> statNames = {
    "health",
    "speed",
    "crewSize",
    "cargo",
    "power",
    "radius",
    "fuel",
    "passiveEarn",
    "level",
    "boatSize",
    "cameraRange",
    "teamBuilding",
    "catcherBotCount",
    "catcherBotPower",
    "deliveryBotCount",
    "deliveryBotPower",
    "baitRadius",
    "BaitPower",
    "BaitTime",
    "bankCapacity",
    "none",
};
constexpr std::array<std::string_view, buy_types::itemTypeCount> itemNames = {"baitCoinsUp", "baitSpawnUp",
                                                                              "none"};

// The comparison is case-sensitive: "BaitPower" gives 17, "baitPower" gives nullopt.
template <class E, std::size_t N>
std::optional<E> parseName(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

// A number outside the table gives an empty view instead of reading past the end. The views point
// at literals, so they stay valid.
template <std::size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, int value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? names[static_cast<std::size_t>(value)]
                                                           : std::string_view{};
}

}  // namespace

std::string_view statTypeName(buy_types::StatType type) {
  return nameOf(statNames, static_cast<int>(type));
}
std::optional<buy_types::StatType> parseStatType(std::string_view name) {
  return parseName<buy_types::StatType>(statNames, name);
}
std::string_view itemTypeName(buy_types::ItemType type) {
  return nameOf(itemNames, static_cast<int>(type));
}
std::optional<buy_types::ItemType> parseItemType(std::string_view name) {
  return parseName<buy_types::ItemType>(itemNames, name);
}

}  // namespace dh::game
