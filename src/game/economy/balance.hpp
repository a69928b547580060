#pragma once
// Stat values and prices, bait item prices and the cold bands: pure functions of a level, in 32-bit
// float arithmetic (see mathf.hpp), so that every price comes out as the game has always shown it.
#include <functional>
#include <span>
#include <vector>

#include "game/state/currency.hpp"
#include "game/state/stat_types.hpp"

namespace dh::game {

// What the balance reads from outside: the A/B cohort that removes special fish from prices and the
// current cold capacity. Set by their owners at start-up; tests and tools set them directly.
struct BalanceSources {
  std::function<bool()> testNoSpecialFish;        // empty: the A/B test "TNoSpecFish" answers
  std::function<float()> iceTemperatureCapacity;  // the `iceTemperatureCapacity` attribute's value
};
BalanceSources& balanceSources();

struct Balance {
  using StatType = buy_types::StatType;
  using ItemType = buy_types::ItemType;

  // `currentLevel` -1 reads the stat's saved level from `Variables::instance`.
  // Throws std::out_of_range (parameter "type") for `none` and numbers above 19.
  [[nodiscard]] static float GetValue(StatType type, int currentLevel);
  // The price of the step from `currentLevel` to the next level. `currency` does not change it.
  [[nodiscard]] static Price GetPrice(StatType type, int currentLevel,
                                      Currency::Type currency = Currency::Type::Money);
  // The highest level a saved level of `type` may hold: the last one whose value and price are real
  // (finite) numbers, at most levelWithoutPrice, which a stat that never runs out of prices gets.
  [[nodiscard]] static int MaxLevel(StatType type);
  static constexpr int levelWithoutPrice = 10000;

  // Bait items: one (currency, amount) pair per requested currency, in the requested order.
  [[nodiscard]] static std::vector<CurrencyTuple> GetPrice(ItemType type, std::span<const int> levels,
                                                           std::span<const Currency::Type> currencies);

  // The cold level 0..5 of a cold fraction, with its band's `start` and width `cap`.
  [[nodiscard]] static int GetFrozenLvl(float value, float& cap, float& start, bool& isMax);
  // 1 without cold down to 0.2 at full cold; C is the cold capacity.
  [[nodiscard]] static float GetFrozenEfficiency(float currentColdDamage, float capacity);
  // The same with the capacity from `balanceSources().iceTemperatureCapacity`.
  [[nodiscard]] static float GetFrozenEfficiency(float currentColdDamage);
};

}  // namespace dh::game
