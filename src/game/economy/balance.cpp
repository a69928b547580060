/*
 * Turns a stat and a level into a value or a price through one switch per question. GetValue
 * applies a formula per stat; GetPrice takes the money from moneyFor, adds the fish and caviar of
 * the matching add...Extras table, and strips special fish last when the test asks for it. Both
 * read the saved level when given -1. MaxLevel calls both with explicit levels to find where the
 * numbers stop being finite, and keeps the answers from its first call. The functions in
 * balanceSources have to be set before the calls that depend on them, as the cold capacity has no
 * fallback.
 */
#include "game/economy/balance.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "game/economy/mathf.hpp"
#include "game/state/variables.hpp"
#include "game/analytics/ab_tests.hpp"

namespace dh::game {

namespace {

using StatType = buy_types::StatType;
using T = Currency::Type;

// Being noreturn, it can end a switch whose cases all return: `none` breaks out of the switch and
// lands here, so no dummy value is needed.
[[noreturn]] void outOfRange(int type) {
  throw std::out_of_range(fmt::format("type: stat number {} has no balance", type));
}

// Only -1 stands for the saved level. Other negative levels go on to the formulas as they are, and
// an explicit level never touches the saved state.
int resolveLevel(StatType type, int currentLevel) {
  if (currentLevel != -1) return currentLevel;
  return Variables::savedStatLevel(type);
}

// The extra amounts some levels ask for, beside money.
struct Extra {
  // Matched exactly, not as a threshold: a row for 19 does nothing at level 20.
  int level;
  // The list does not own its amounts. They live as long as the table written in the call, so an
  // Extra must not be kept after addExtras returns.
  std::initializer_list<std::pair<T, float>> amounts;
};

constexpr T SF1 = T::SpecialFish1;
constexpr T SF2 = T::SpecialFish2;
constexpr T SF4 = T::SpecialFish4;
constexpr T SF5 = T::SpecialFish5;

// Sets the amounts of the row for this level and leaves the price alone when there is none, so
// levels between rows cost money only.
void addExtras(Price& price, int level, std::initializer_list<Extra> table) {
  for (const Extra& extra : table) {
    if (extra.level != level) continue;
    for (const auto& [type, amount] : extra.amounts) price.set(type, amount);
  }
}

void addSpeedExtras(Price& p, int l) {
  addExtras(p, l,
            {{19, {{SF4, 3}}},
             {22, {{SF4, 4}}},
             {25, {{SF4, 5}}},
             {28, {{SF4, 5}}},
             {31, {{SF2, 2}}},
             {33, {{SF4, 4}, {SF2, 2}}},
             {35, {{SF4, 4}, {SF2, 3}}},
             {37, {{SF4, 4}, {SF2, 4}}},
             {40, {{SF2, 4}}},
             {43, {{SF2, 5}}},
             {46, {{SF2, 6}}},
             {48, {{SF4, 5}, {SF5, 6}}},
             {50, {{SF4, 5}, {SF5, 8}}},
             {52, {{SF4, 5}, {SF5, 10}}},
             {55, {{SF4, 5}, {SF5, 15}}},
             {56, {{SF4, 5}, {SF5, 20}}}});
  // Starts right after the table's last row, 56, so from here on no level is without an extra.
  if (l >= 57) p.set(SF4, 4);
}

// There is no open range at the end: below 3 and above 10 a crew step costs money only.
void addCrewExtras(Price& p, int l) {
  addExtras(p, l,
            {{3, {{SF4, 2}}},
             {4, {{SF4, 4}}},
             {5, {{SF4, 7}, {SF2, 2}}},
             {6, {{SF2, 4}}},
             {7, {{SF4, 10}}},
             {8, {{SF2, 7}}},
             {9, {{SF2, 7}, {SF5, 4}}},
             {10, {{SF4, 5}, {SF1, 8}}}});
}

void addCargoExtras(Price& p, int l) {
  addExtras(p, l,
            {{25, {{SF4, 1}}},
             {28, {{SF4, 2}}},
             {30, {{SF4, 5}, {SF2, 8}}},
             {33, {{SF2, 4}, {SF5, 4}}},
             {36, {{SF2, 4}}},
             {40, {{SF4, 5}, {SF5, 5}}},
             {45, {{SF5, 5}, {SF1, 5}}}});
  // Takes over after the last row: 45 asks for SF5 and SF1, while 46 and up ask for SF4 and SF1.
  if (l >= 46) {
    p.set(SF4, 2);
    p.set(SF1, 3);
  }
}

void addPowerExtras(Price& p, int l) {
  addExtras(p, l,
            {{55, {{SF4, 4}}},
             {60, {{T::Caviar, 4}}},
             {65, {{T::Caviar, 8}}},
             {70, {{SF2, 6}}},
             {72, {{T::Caviar, 10}}},
             {76, {{T::Caviar, 12}, {SF4, 4}}},
             {80, {{T::Caviar, 20}, {SF4, 4}}},
             {85, {{T::Caviar, 20}, {SF4, 4}}},
             {90, {{T::Caviar, 20}, {SF4, 4}}}});
  // Rows 80, 85 and 90 of the table also fall in this range, and both places give 4 of SF4, so
  // change them together. Level 85 ends up with 20 caviar from its row and 4 of SF4.
  if (l >= 77 && l <= 90) p.set(SF4, 4);
  if (l >= 91 && l <= 100) p.set(SF4, 6);
  if (l >= 101 && l <= 110) p.set(SF4, 8);
  if (l >= 111) p.set(SF4, 10);
}

void addRadiusExtras(Price& p, int l) {
  addExtras(p, l,
            {{30, {{SF4, 3}}},
             {35, {{SF4, 4}}},
             {40, {{SF4, 5}}},
             {41, {{SF2, 2}}},
             {43, {{SF2, 4}}},
             {45, {{SF2, 6}}},
             {47, {{SF2, 6}}},
             {50, {{SF2, 3}, {SF5, 3}}},
             {52, {{SF4, 4}, {SF2, 4}, {SF5, 5}}},
             {54, {{SF5, 8}, {SF1, 2}}},
             {56, {{SF5, 5}, {SF1, 4}}},
             {58, {{SF5, 5}, {SF1, 6}}},
             {60, {{SF1, 10}}},
             {63, {{SF4, 5}, {SF2, 12}}},
             {64, {{SF4, 5}, {SF2, 14}}},
             {66, {{SF4, 5}, {SF2, 16}}},
             {70, {{SF4, 5}, {SF5, 12}, {SF1, 17}}}});
  if (l >= 71) p.set(SF5, 6);
}

void addTeamExtras(Price& p, int l) {
  addExtras(
      p, l,
      {{1, {{SF4, 1}}}, {2, {{SF4, 8}, {SF2, 8}}}, {3, {{SF2, 14}, {SF5, 14}}}, {4, {{SF5, 20}, {SF1, 20}}}});
  // Levels 1 to 4 have their own rows, so this flat amount begins at 5; level 0 asks for money
  // only.
  if (l >= 5) p.set(SF4, 40);
}

// Level 4 has no row, and nothing follows 8, so those steps cost money only.
void addCatcherCountExtras(Price& p, int l) {
  addExtras(p, l,
            {{2, {{SF4, 2}}},
             {3, {{T::Caviar, 5}}},
             {5, {{SF2, 6}}},
             {6, {{SF2, 6}}},
             {7, {{SF2, 6}, {SF5, 10}}},
             {8, {{SF1, 2}}}});
}

void addDeliveryCountExtras(Price& p, int l) {
  addExtras(p, l, {{2, {{T::Caviar, 5}}}, {3, {{SF4, 4}}}, {4, {{SF4, 4}}}, {5, {{SF2, 10}}}});
}

// A table for levels 1..N, the level's own formula below and above it.
template <std::size_t N>
float tableOr(int level, const std::array<float, N>& table, float below, float aboveFormula) {
  // Level 1 is entry 0 of the table. The caller computes `aboveFormula` before the call even when
  // the table answers, which is why callers pass 0 for levels inside the table.
  if (level <= 0) return below;
  if (static_cast<std::size_t>(level) <= N) return table[static_cast<std::size_t>(level - 1)];
  return aboveFormula;
}

// The money part alone, before any extras. `level` must already be resolved, since -1 has no
// special meaning here.
float moneyFor(StatType type, int level) {
  const float L = static_cast<float>(level);
  using Mathf::Floor;
  using Mathf::Pow;
  switch (type) {
    case StatType::health:
      return Floor(400.0f * Pow(1.3f, L));
    case StatType::speed:
      return Floor(20.0f * Pow(1.2f, L));
    case StatType::crewSize: {
      static constexpr std::array<float, 7> table = {200, 1000, 2500, 8000, 22000, 68000, 140000};
      // The exponent counts from 8, so the formula opens at its own factor: 140000 at level 7 from
      // the table, then 200000 at 8 and 600000 at 9.
      return tableOr(level, table, 0.0f, level > 7 ? Floor(200000.0f * Pow(3.0f, L - 8.0f)) : 0.0f);
    }
    case StatType::cargo:
      return Floor(20.0f * Pow(1.25f, L));
    case StatType::power:
      // The first two steps are fixed because the curve would start too high for them: it gives 21
      // at level 1, where 5 is asked. From level 2 it applies, with floor(20 × 1.1881) = 23.
      if (level <= 0) return 0.0f;
      if (level == 1) return 5.0f;
      return Floor(20.0f * Pow(1.09f, L));
    case StatType::radius:
      return Floor(150.0f * Pow(1.15f, L));
    case StatType::level: {
      static constexpr std::array<float, 10> table = {80,     1000,    7000,    32000,    90000,
                                                      380000, 1500000, 6000000, 25000000, 100000000};
      // The exponent counts from 10, so the formula carries on from the last entry: level 11 costs
      // 4 × 100000000 = 400000000.
      return tableOr(level, table, 1000000.0f, level > 10 ? 100000000.0f * Pow(4.0f, L - 10.0f) : 0.0f);
    }
    case StatType::boatSize:
    case StatType::cameraRange:
      return 0.0f;
    case StatType::teamBuilding: {
      static constexpr std::array<float, 7> table = {6000,     75000,     700000,    6000000,
                                                     55000000, 480000000, 4200000000};
      return tableOr(level, table, 0.0f, level > 7 ? Floor(4200000000.0f * Pow(12.0f, L - 8.0f)) : 0.0f);
    }
    case StatType::catcherBotCount:
      return Floor(400.0f * Pow(5.0f, L));
    case StatType::catcherBotPower:
      return Floor(300.0f * Pow(1.07f, L));
    case StatType::deliveryBotCount:
      return Floor(1000.0f * Pow(8.0f, L));
    case StatType::deliveryBotPower:
      return Floor(3000.0f * Pow(1.25f, L));
    // One flat price at all levels, so for these stats only the value can limit MaxLevel.
    case StatType::fuel:
    case StatType::passiveEarn:
    case StatType::baitRadius:
    case StatType::BaitPower:
    case StatType::BaitTime:
    case StatType::bankCapacity:
      return 1000000000.0f;
    case StatType::none:
      break;
  }
  outOfRange(static_cast<int>(type));
}

}  // namespace

// One shared instance, built on first use. The reference is mutable, and a change takes effect at
// the next call that reads it.
BalanceSources& balanceSources() {
  static BalanceSources sources;
  return sources;
}

float Balance::GetValue(StatType type, int currentLevel) {
  const int raw = static_cast<int>(type);
  // Checked before the level is resolved, so a bad type throws without reading the saved state.
  if (raw < 0 || raw > 19) outOfRange(raw);
  const int level = resolveLevel(type, currentLevel);
  const float L = static_cast<float>(level);
  using Mathf::Floor;
  using Mathf::Pow;
  switch (type) {
    case StatType::health:
      return Floor((2.0f * L + 20.0f) * Pow(1.03f, L));
    case StatType::speed:
      // One point per level up to 16, then half a point: 46 at level 16, 46.5 at 17, 48 at 20.
      return level > 16 ? L + 30.0f - 0.5f * (L - 16.0f) : L + 30.0f;
    case StatType::crewSize:
    case StatType::level:
    case StatType::teamBuilding:
    case StatType::catcherBotCount:
    case StatType::deliveryBotCount:
      return L;
    case StatType::cargo:
      // Past level 14 the second power damps the first, and growth from the powers falls from 5%
      // to about 1.9% a level (1.05 × 0.97).
      return Floor((2.0f * L + 2.0f) * Pow(1.05f, L) * (level > 14 ? Pow(0.97f, L - 14.0f) : 1.0f));
    case StatType::power:
      // The damping factors stack: the powers grow by 7% a level up to 10, by about 4.9% up to 150
      // and by about 1.7% after that.
      return Floor(15.0f * Pow(1.07f, L) * (level > 10 ? Pow(0.98f, L - 10.0f) : 1.0f) *
                   (level > 150 ? Pow(0.97f, L - 150.0f) : 1.0f));
    case StatType::radius:
      // The slope halves after level 8 without a jump: 19 at level 8, 19.25 at 9, 19.5 at 10.
      return level >= 9 ? 0.5f * L + 15.0f - 0.25f * (L - 8.0f) : 0.5f * L + 15.0f;
    case StatType::fuel:
      return 100.0f * L + 2900.0f;
    case StatType::passiveEarn:
      // The formula would give 0 at level 0, so the start is fixed at 1. It takes over at level 3
      // with floor(1.191 × 9) = 10.
      if (level < 0) return 0.0f;
      if (level == 0) return 1.0f;
      if (level == 1) return 3.0f;
      if (level == 2) return 6.0f;
      return Floor(Pow(1.06f, L) * (3.0f * L));
    case StatType::boatSize:
      return Mathf::Min(1.0f + 0.1f * L, 1.0f);
    case StatType::cameraRange:
      // Grows by 100 a level and reaches its ceiling of 4000 at level 39.
      return Mathf::Min(100.0f * L + 100.0f, 4000.0f);
    case StatType::catcherBotPower:
      return (L + 6.0f) * Pow(1.03f, L) + 10.0f;
    case StatType::deliveryBotPower:
      return Mathf::Round((2.0f * L + 6.0f) * Pow(1.01f, L));
    case StatType::baitRadius:
      return L + 20.0f;
    case StatType::BaitPower:
      return L + 5.0f;
    case StatType::BaitTime:
      return L + 1.0f;
    case StatType::bankCapacity:
      // Floor keeps this a whole number, and the bank arrow compares the stored reward with it for
      // exact equality.
      return Floor(10.0f * L * Pow(1.06f, L));
    case StatType::none:
      break;
  }
  outOfRange(raw);
}

// Gives a fresh Price on each call. The extras and the money use the same resolved level, so the
// two cannot come from different steps.
Price Balance::GetPrice(StatType type, int currentLevel, Currency::Type /*currency*/) {
  const int raw = static_cast<int>(type);
  if (raw < 0 || raw > 19) outOfRange(raw);
  const int level = resolveLevel(type, currentLevel);
  Price price;
  price.set(T::Money, moneyFor(type, level));
  switch (type) {
    case StatType::speed:
      addSpeedExtras(price, level);
      break;
    case StatType::crewSize:
      addCrewExtras(price, level);
      break;
    case StatType::cargo:
      addCargoExtras(price, level);
      break;
    case StatType::power:
      addPowerExtras(price, level);
      break;
    case StatType::radius:
      addRadiusExtras(price, level);
      break;
    case StatType::teamBuilding:
      addTeamExtras(price, level);
      break;
    case StatType::catcherBotCount:
      addCatcherCountExtras(price, level);
      break;
    case StatType::deliveryBotCount:
      addDeliveryCountExtras(price, level);
      break;
    default:
      break;
  }
  const auto& noSpecialFish = balanceSources().testNoSpecialFish;
  // A source that is set decides alone; the A/B system is asked only when it is empty. This has to
  // run after the extras, or the fish would be added back. Caviar is not in the list and stays.
  if (noSpecialFish ? noSpecialFish() : ABTestingSystem::TestNoSpecialFish()) {
    for (T t : {SF1, SF2, SF4, SF5}) price.RemoveType(t);
  }
  return price;
}

int Balance::MaxLevel(StatType type) {
  // Filled for all 20 stats by the first call, whichever stat it asks about, and not recomputed.
  // The special fish test cannot change the result, as the extras are small finite amounts.
  static std::array<int, 20> cache = [] {
    std::array<int, 20> levels{};
    // Each number from 0 to 19 has to be a stat with a balance: one without would make GetValue
    // throw, and the cache would never be filled.
    for (int t = 0; t < 20; ++t) {
      const auto stat = static_cast<StatType>(t);
      auto real = [stat](int level) {
        // Catches NaN as well as infinity. At very high cargo levels one power overflows while the
        // damping one sinks to 0, and their product is NaN.
        if (!std::isfinite(GetValue(stat, level))) return false;
        for (const CurrencyTuple& c : GetPrice(stat, level).GetCurrencies())
          if (!std::isfinite(c.second)) return false;
        return true;
      };
      // Values and prices grow with the level: once a number overflows it stays overflowed.
      int lo = 0, hi = levelWithoutPrice;
      if (real(hi)) {
        levels[static_cast<std::size_t>(t)] = hi;
        continue;
      }
      // `lo` is taken as real and `hi` is known not to be, and each halving keeps it so until they
      // are neighbours. The money for speed leaves the float range between 470 and 471, so there
      // `lo` ends at 470.
      while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (real(mid) ? lo : hi) = mid;
      }
      levels[static_cast<std::size_t>(t)] = lo;
    }
    return levels;
  }();
  const int raw = static_cast<int>(type);
  if (raw < 0 || raw > 19) outOfRange(raw);
  return cache[static_cast<std::size_t>(raw)];
}

std::vector<CurrencyTuple> Balance::GetPrice(ItemType type, std::span<const int> levels,
                                             std::span<const Currency::Type> currencies) {
  // Keeps one pair per requested currency, but each of them is labelled Money, whatever was asked
  // for.
  if (type == ItemType::none) return std::vector<CurrencyTuple>(currencies.size(), {T::Money, 0.0f});
  if (type != ItemType::baitCoinsUp && type != ItemType::baitSpawnUp) {
    throw std::out_of_range(fmt::format("type: item number {} has no balance", static_cast<int>(type)));
  }
  int total = 999999999;
  for (int level : levels) {
    // Levels 0 and 1 add nothing: levels 1, 2 and 3 raise the total by 5. All requested currencies
    // then get the same amount.
    if (level >= 2) total += level;
  }
  std::vector<CurrencyTuple> out;
  out.reserve(currencies.size());
  for (Currency::Type currency : currencies) out.emplace_back(currency, static_cast<float>(total));
  return out;
}

// Writes all three outputs on every path. Bands include their lower edge and exclude the upper:
// 0.1 gives level 1 with start 0.05 and cap 0.1, and exactly 0.05 is level 1 too. Negative values
// fall in level 0.
int Balance::GetFrozenLvl(float value, float& cap, float& start, bool& isMax) {
  struct Band {
    float below, start, cap;
  };
  static constexpr std::array<Band, 5> bands = {{{0.05f, 0.0f, 0.05f},
                                                 {0.15f, 0.05f, 0.1f},
                                                 {0.3f, 0.15f, 0.15f},
                                                 {0.5f, 0.3f, 0.2f},
                                                 {1.0f, 0.5f, 0.5f}}};
  isMax = false;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    // NaN fails every band and lands on the last level, as any value that fails all tests does.
    if (value < bands[i].below && (i == 0 || value >= bands[i - 1].below)) {
      start = bands[i].start;
      cap = bands[i].cap;
      return static_cast<int>(i);
    }
  }
  // Reached from 1.0 upwards: full cold has no band above it, so start and cap are both 1 and
  // isMax is set.
  start = 1.0f;
  cap = 1.0f;
  isMax = true;
  return 5;
}

float Balance::GetFrozenEfficiency(float currentColdDamage, float capacity) {
  // Damage above a capacity of 0 gives infinity, which is clamped to 1 and returns 0.2. With both
  // at 0 the NaN passes the two clamps, so the capacity has to be above 0.
  float x = currentColdDamage / capacity;
  if (x < 0.0f) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  // Falls steeply at first: a quarter of the capacity already halves the efficiency, and half of
  // it leaves a third.
  return 1.0f / (1.0f + 4.0f * x);
}

float Balance::GetFrozenEfficiency(float currentColdDamage) {
  const auto& capacity = balanceSources().iceTemperatureCapacity;
  // There is no default capacity, so a source that was not set at start-up fails here with a clear
  // message instead of an empty function call.
  if (!capacity) throw std::logic_error("GetFrozenEfficiency: no source for the cold capacity is set");
  return GetFrozenEfficiency(currentColdDamage, capacity());
}

}  // namespace dh::game
