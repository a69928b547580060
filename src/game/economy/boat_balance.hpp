/*
 * Groups the balance formulas as static functions, so no object is needed and callers can take
 * plain function pointers to them. Functions with a `boatLvl` argument depend on both the level
 * within the boat and the boat's number; the others depend on one level alone.
 */
#pragma once
// Values and prices of the market attributes, per boat evolution level (0..4).
#include "game/state/currency.hpp"

namespace dh::game {

// Functions that share a signature can be listed in one table by name, so changing a parameter
// list also breaks such tables.
struct BoatBalance {
  // Attribute levels the earlier boats hold: 0, 10, 30, 65, 115 for boats 0..4, 0 otherwise.
  [[nodiscard]] static int GetCountLvlInPrevBoats(int boatLvl);

  [[nodiscard]] static float TurboEngineValue(int lvl, int boatLvl);
  [[nodiscard]] static float StorageValue(int lvl, int boatLvl);
  [[nodiscard]] static float HullHPValue(int lvl, int boatLvl);
  [[nodiscard]] static float StrongThreadValue(int lvl, int boatLvl);
  [[nodiscard]] static float FridgeValue(int lvl, int boatLvl);
  // A percentage that approaches 100 as levels grow; SlowRodsValue has the same form but climbs
  // more slowly.
  [[nodiscard]] static float HullArmorValue(int lvl, int boatLvl);
  [[nodiscard]] static float SlowRodsValue(int lvl, int boatLvl);
  [[nodiscard]] static float RegenHullValue(int lvl, int boatLvl);
  // Zero for boat 0 at every level.
  [[nodiscard]] static float ExpFishValue(int lvl, int boatLvl);
  [[nodiscard]] static float MinesPowerValue(int lvl, int boatLvl);
  [[nodiscard]] static float FarRodsValue(int lvl, int boatLvl);

  [[nodiscard]] static float GreenDamageValue(int lvl);
  [[nodiscard]] static float GreenHPValue(int lvl);
  [[nodiscard]] static float GreenRegenValue(int lvl);
  [[nodiscard]] static float IceTemperatureRegenValue(int lvl);
  [[nodiscard]] static float IceTemperatureCapacityValue(int lvl);
  [[nodiscard]] static float IceFishingPowerValue(int lvl);
  [[nodiscard]] static float IceShowFlakeIncomeValue(int lvl);
  [[nodiscard]] static float iceExpBoostValue(int lvl);
  [[nodiscard]] static float IAPBoosterExpValue(int lvl);
  [[nodiscard]] static float IAPBoosterFishingPowerValue(int lvl);
  [[nodiscard]] static float IAPBoosterResourcesValue(int lvl);

  // Prices of the step from `upgradeLvl` to the next level.
  [[nodiscard]] static Price StandartCost(int upgradeLvl, int boatLvl);
  [[nodiscard]] static Price StandartCostGreenMarket(int upgradeLvl);
  [[nodiscard]] static Price StandartCostIceMarket(int upgradeLvl);
  // Asks for two currencies, and on every fourth step for a third.
  [[nodiscard]] static Price IceMarketBoosters(int upgradeLvl);
  [[nodiscard]] static Price StandartCostIAPBoosters(int upgradeLvl);
  // `lvl` is the boat's own number here, not an attribute level.
  [[nodiscard]] static Price BoatEvolutionCost(int lvl);
};

}  // namespace dh::game
