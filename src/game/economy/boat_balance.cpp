/*
 * Computes what an attribute level is worth and what its next step costs. No state is kept, so
 * calls need no order. Boat attributes take one of two shapes: a curve over the levels of the
 * boats so far, fed by levelsWithPrevBoats, or a base plus a step per level, both read through
 * perBoat. Cost functions fill a new Price with one or more currencies.
 */
#include "game/economy/boat_balance.hpp"

#include <array>

#include "game/economy/mathf.hpp"

namespace dh::game {

namespace {

using Mathf::Floor;
using Mathf::Pow;
using T = Currency::Type;

// Per-boat tables for boats 0..4; any other boat number reads `otherwise`.
float perBoat(const std::array<float, 5>& table, int boatLvl, float otherwise = 0.0f) {
  // The range test must come before the cast, since a negative number cast to size_t would index
  // far past the table.
  return boatLvl >= 0 && boatLvl <= 4 ? table[static_cast<std::size_t>(boatLvl)] : otherwise;
}

// Gives one running level across boats: level 5 of boat 2 counts as 30 + 5 = 35.
float levelsWithPrevBoats(int lvl, int boatLvl) {
  return static_cast<float>(lvl + BoatBalance::GetCountLvlInPrevBoats(boatLvl));
}

Price single(T type, float amount) {
  Price price;
  price.set(type, amount);
  return price;
}

}  // namespace

int BoatBalance::GetCountLvlInPrevBoats(int boatLvl) {
  static constexpr std::array<int, 5> prev = {0, 10, 30, 65, 115};
  return boatLvl >= 0 && boatLvl <= 4 ? prev[static_cast<std::size_t>(boatLvl)] : 0;
}

float BoatBalance::TurboEngineValue(int lvl, int boatLvl) {
  return 0.4f * Pow(levelsWithPrevBoats(lvl, boatLvl), 0.75f);
}

// Boat 0 at level 10 gives 5 * 10 = 50, the base of boat 1, and boat 1 at level 20 gives 50 + 200
// = 250, the base of boat 2.
float BoatBalance::StorageValue(int lvl, int boatLvl) {
  return perBoat({0, 50, 250, 800, 1600}, boatLvl) +
         perBoat({5, 10, 12, 15, 20}, boatLvl) * static_cast<float>(lvl);
}

float BoatBalance::HullHPValue(int lvl, int boatLvl) {
  return levelsWithPrevBoats(lvl, boatLvl);
}

float BoatBalance::StrongThreadValue(int lvl, int boatLvl) {
  return perBoat({0, 50, 1200, 4000, 25000}, boatLvl) +
         perBoat({5, 30, 100, 500, 3000}, boatLvl) * static_cast<float>(lvl);
}

float BoatBalance::FridgeValue(int lvl, int boatLvl) {
  return 2.0f * Pow(levelsWithPrevBoats(lvl, boatLvl), 0.8f);
}

// A percentage with diminishing returns: a running level of 100 gives 100 * (1 - 1/2) = 50, and
// further levels creep towards 100.
float BoatBalance::HullArmorValue(int lvl, int boatLvl) {
  return 100.0f * (1.0f - 1.0f / (1.0f + 0.01f * levelsWithPrevBoats(lvl, boatLvl)));
}

float BoatBalance::SlowRodsValue(int lvl, int boatLvl) {
  return 100.0f * (1.0f - 1.0f / (1.0f + 0.01f * Pow(levelsWithPrevBoats(lvl, boatLvl), 0.8f)));
}

float BoatBalance::RegenHullValue(int lvl, int boatLvl) {
  return perBoat({0, 0, 0.5f, 5, 15}, boatLvl) +
         perBoat({0, 0, 0.1f, 0.2f, 0.3f}, boatLvl) * static_cast<float>(lvl);
}

// Taking off 10 cancels the levels of boat 0, so boat 1 starts at 0 and its level 4 gives 0.5 * 4
// = 2.
float BoatBalance::ExpFishValue(int lvl, int boatLvl) {
  if (boatLvl < 1) return 0.0f;
  return 0.5f * (levelsWithPrevBoats(lvl, boatLvl) - 10.0f);
}

// Only boats 3 and 4 have a value. Boat 3 at level 50 reaches 50, which is where boat 4 starts.
float BoatBalance::MinesPowerValue(int lvl, int boatLvl) {
  const bool late = boatLvl == 3 || boatLvl == 4;
  return 100.0f * (boatLvl == 4 ? 0.5f : 0.0f) + 100.0f * (late ? 0.01f * static_cast<float>(lvl) : 0.0f);
}

float BoatBalance::FarRodsValue(int lvl, int boatLvl) {
  const bool late = boatLvl == 3 || boatLvl == 4;
  return (boatLvl == 4 ? 5.0f : 0.0f) + (late ? 0.1f * static_cast<float>(lvl) : 0.0f);
}

float BoatBalance::GreenDamageValue(int lvl) {
  return 1000.0f * static_cast<float>(lvl);
}
float BoatBalance::GreenHPValue(int lvl) {
  return 10.0f * static_cast<float>(lvl);
}
float BoatBalance::GreenRegenValue(int lvl) {
  return 0.1f * static_cast<float>(lvl);
}

float BoatBalance::IceTemperatureRegenValue(int lvl) {
  const float L = static_cast<float>(lvl);
  return 0.1f * L + (Pow(1.03f, L) - 1.0f);
}

// The power keeps its starting 1 here, so level 0 already gives 2000, while the regen above
// subtracts it and starts at 0.
float BoatBalance::IceTemperatureCapacityValue(int lvl) {
  const float L = static_cast<float>(lvl);
  return 2000.0f * (0.1f * L + Pow(1.03f, L));
}

float BoatBalance::IceFishingPowerValue(int lvl) {
  return 100.0f * (Pow(1.03f, static_cast<float>(lvl)) - 1.0f);
}
float BoatBalance::IceShowFlakeIncomeValue(int lvl) {
  return 10.0f * static_cast<float>(lvl);
}
float BoatBalance::iceExpBoostValue(int lvl) {
  return 3.0f * static_cast<float>(lvl);
}
float BoatBalance::IAPBoosterExpValue(int lvl) {
  return 10.0f * static_cast<float>(lvl);
}
float BoatBalance::IAPBoosterFishingPowerValue(int lvl) {
  return 20.0f * static_cast<float>(lvl);
}
float BoatBalance::IAPBoosterResourcesValue(int lvl) {
  return 10.0f * static_cast<float>(lvl);
}

// At level 0 the price is the boat's multiplier itself, as 1 to any power is 1. Unknown boats use
// 1 instead of perBoat's usual 0, which would make the price zero.
Price BoatBalance::StandartCost(int upgradeLvl, int boatLvl) {
  const float m = perBoat({1, 2, 5, 15, 25}, boatLvl, 1.0f);
  return single(T::Caviar, Mathf::Round(m * Pow(static_cast<float>(upgradeLvl + 1), 0.8f)));
}

Price BoatBalance::StandartCostGreenMarket(int upgradeLvl) {
  const float L = static_cast<float>(upgradeLvl);
  return single(T::SpecialFish7, Floor(0.3f * Pow(L + 3.0f, 2.0f) + 2.0f * L + 2.0f));
}

Price BoatBalance::StandartCostIceMarket(int upgradeLvl) {
  const float L = static_cast<float>(upgradeLvl);
  return single(T::SnowFlake, Floor(15.0f * Pow(1.09f, L + 1.0f) + (L + 4.0f) - 15.0f));
}

Price BoatBalance::IceMarketBoosters(int upgradeLvl) {
  const float next = static_cast<float>(upgradeLvl + 1);
  Price price;
  price.set(T::SnowFlake, Floor(20.0f * Pow(1.15f, next)));
  price.set(T::Money, Floor(2000000.0f * next + 3000000.0f * Pow(1.14f, next)));
  // Every fourth step also costs caviar: the step from level 2 to 3 takes 40 * 3 = 120, the one
  // from 6 to 7 takes 280.
  if ((upgradeLvl + 1) % 4 == 3) price.set(T::Caviar, 40.0f * next);
  return price;
}

Price BoatBalance::StandartCostIAPBoosters(int upgradeLvl) {
  static constexpr std::array<float, 10> table = {100, 150, 250, 400, 600, 1000, 1500, 2000, 2500, 3000};
  const float amount = upgradeLvl >= 0 && upgradeLvl < 10
                           ? table[static_cast<std::size_t>(upgradeLvl)]
                           : Floor(100.0f * Pow(1.25f, static_cast<float>(upgradeLvl)));
  return single(T::HardCurrency, amount);
}

Price BoatBalance::BoatEvolutionCost(int lvl) {
  struct Step {
    float money, caviar;
  };
  // The last money amount needs its float suffix: a float cannot hold 25000000000 exactly, so the
  // integer literal would be a narrowing error inside braces. The stored value is 24999999488.
  static constexpr std::array<Step, 5> steps = {
      {{50000, 50}, {800000, 400}, {12000000, 3000}, {380000000, 12000}, {25000000000.0f, 90000}}};
  // Levels outside 0..4 cost one of each currency, so the price is never empty.
  const Step step = lvl >= 0 && lvl <= 4 ? steps[static_cast<std::size_t>(lvl)] : Step{1, 1};
  Price price;
  price.set(T::Money, step.money);
  price.set(T::Caviar, step.caviar);
  return price;
}

}  // namespace dh::game
