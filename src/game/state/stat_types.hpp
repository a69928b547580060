#pragma once
// The stat and item enumerations by which upgrade levels are indexed. The numbers index saved
// levels: never renumber.
#include <cstdint>
#include <optional>
#include <string_view>

namespace dh::game {

namespace buy_types {

enum class StatType : std::int32_t {
  health = 0,
  speed = 1,
  crewSize = 2,
  cargo = 3,
  power = 4,
  radius = 5,
  fuel = 6,
  passiveEarn = 7,
  level = 8,
  boatSize = 9,
  cameraRange = 10,
  teamBuilding = 11,
  catcherBotCount = 12,
  catcherBotPower = 13,
  deliveryBotCount = 14,
  deliveryBotPower = 15,
  baitRadius = 16,
  BaitPower = 17,
  BaitTime = 18,
  bankCapacity = 19,
  none = 20,
};
inline constexpr int statTypeCount = 21;

enum class ItemType : std::int32_t {
  baitCoinsUp = 0,
  baitSpawnUp = 1,
  none = 2,
};
inline constexpr int itemTypeCount = 3;

}  // namespace buy_types

[[nodiscard]] std::string_view statTypeName(buy_types::StatType type);
[[nodiscard]] std::optional<buy_types::StatType> parseStatType(std::string_view name);
[[nodiscard]] std::string_view itemTypeName(buy_types::ItemType type);
[[nodiscard]] std::optional<buy_types::ItemType> parseItemType(std::string_view name);

}  // namespace dh::game
