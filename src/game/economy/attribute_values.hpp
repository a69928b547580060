#pragma once
// What the boat, the fish and the mines read of the upgrade attributes and the medals: the current
// value of an attribute by its field, and the combined value of a medal kind. Everything reads 0
// while no `Attributes` object exists (tests without the markets, the boot scene).
#include <cstdint>

namespace dh::game {

// The fields of `Attributes`, in the order of the attribute table.
enum class AttributeId : std::int32_t {
  boatEvolutionLvl,
  turboEngine,
  storage,
  hullHP,
  strongThread,
  fridge,
  hullArmor,
  slowRods,
  hullRegen,
  expCaviar,
  minesPower,
  farRods,
  greenDamage,
  greenHP,
  greenRegen,
  iceTemperatureRegen,
  iceTemperatureCapacity,
  iceFishingPower,
  iceSnowFlakeIncome,
  iceExpBoost,
  permanentBoosterExp,
  permanentBoosterFishingPower,
  permanentBoosterResources,
};

// The medal slots of a medal set, in the order of the medal table.
enum class MedalSlot : std::int32_t {
  medalFishingPower,
  medalCargo,
  medalHitPoints,
  medalRegeneration,
  medalBronzeMining,
  medalSilverMining,
  medalGoldMining,
  medalHeatResistance,
  medalCriticalResource,
  medalCriticalExp,
  medalPercentFishingPower,
};

// The attribute's cached `value` (0 without attributes).
[[nodiscard]] float attributeValue(AttributeId id);
// The attribute's current level (0 without attributes).
[[nodiscard]] int attributeLevel(AttributeId id);
// The medal kind's value as the boat's stats read it (AttributeExt.getValue of the gold set's slot;
// 0 without attributes).
[[nodiscard]] float medalValue(MedalSlot slot);
// The attributes and medals exist (their scene has loaded); before, every value above reads 0.
[[nodiscard]] bool attributesLoaded();

}  // namespace dh::game
