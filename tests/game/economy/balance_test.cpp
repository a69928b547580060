/*
 * Checks the game's balance formulas against fixed numbers: stat values and prices from Balance,
 * boat upgrades from BoatBalance, medal bonuses from BalanceMedal and the gift timings in
 * AdsBalance. The larger tests walk a table of cases and call a static function for each row.
 * Floats are mostly compared with exact equality, so a formula that is rearranged but equal on
 * paper can still fail here. Two tests replace a hook in the shared balanceSources() and set it
 * back to null afterwards, because other tests in the same process read the same object.
 */
#include "game/economy/balance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "game/economy/ads_balance.hpp"
#include "game/economy/balance_medal.hpp"
#include "game/economy/boat_balance.hpp"

namespace dh::game {
namespace {

using S = buy_types::StatType;
using T = Currency::Type;

// One expected result: GetValue(stat, level) must return exactly this float. Fractions that binary
// cannot hold need enough digits to name the right float, as in 22.752012252807617f.
struct ValueCase {
  S stat;
  int level;
  float value;
};

TEST(Balance, StatValuesMatchTheReferenceTable) {
  // Besides ordinary levels, the rows pin the edges: boatSize is 1 at level 0 and at 250,
  // cameraRange is 4000 at both 39 and 50, and passiveEarn at level -2 gives 0 instead of
  // throwing.
  const std::vector<ValueCase> cases = {
      {S::health, 0, 20},
      {S::health, 1, 22},
      {S::health, 2, 25},
      {S::health, 10, 53},
      {S::speed, 16, 46},
      {S::speed, 17, 46.5f},
      {S::cargo, 15, 64},
      {S::power, 10, 29},
      {S::power, 20, 47},
      {S::radius, 8, 19},
      {S::radius, 9, 19.25f},
      {S::passiveEarn, 0, 1},
      {S::passiveEarn, 1, 3},
      {S::passiveEarn, 2, 6},
      {S::passiveEarn, 3, 10},
      {S::passiveEarn, 10, 53},
      {S::deliveryBotPower, 0, 6},
      {S::deliveryBotPower, 1, 8},
      {S::deliveryBotPower, 2, 10},
      {S::bankCapacity, 1, 10},
      {S::bankCapacity, 2, 22},
      {S::bankCapacity, 3, 35},
      {S::boatSize, 0, 1},
      {S::boatSize, 250, 1},
      {S::cameraRange, 39, 4000},
      {S::cameraRange, 50, 4000},
      {S::cameraRange, 2, 300},
      {S::fuel, 3, 3200},
      {S::crewSize, 7, 7},
      {S::BaitPower, 2, 7},
      {S::BaitTime, 2, 3},
      {S::baitRadius, 2, 22},
      {S::passiveEarn, -2, 0},
      {S::fuel, 0, 2900},
      // Other levels, worked out by hand in single precision; these cross the formulas' bends.
      {S::health, 30, 194},
      {S::health, 57, 722},
      {S::speed, 40, 58},
      {S::cargo, 30, 164},
      {S::cargo, 60, 561},
      {S::power, 60, 316},
      {S::power, 151, 23051},
      {S::power, 200, 53014},
      {S::radius, 40, 27},
      {S::passiveEarn, 25, 321},
      {S::bankCapacity, 40, 4114},
      {S::catcherBotPower, 5, 22.752012252807617f},
      // (2L + 6) x 1.01^L is exactly 415564.5 and 1199330.5 in single precision: halves go to even.
      {S::deliveryBotPower, 589, 415564},
      {S::deliveryBotPower, 681, 1199330},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong row, with its stat and level.
    EXPECT_EQ(Balance::GetValue(c.stat, c.level), c.value) << statTypeName(c.stat) << " at " << c.level;
  }
}

// Expected values below that are not the game's published reference figures were worked out once in
// Python, each float operation rounded to single precision through struct.pack('f') and each power
// taken as the double power of the float base, rounded to single: an evaluation of the formulas of
// its own, never a copy of the code under test.

TEST(Balance, CatcherBotPowerIsNotRounded) {
  // The fractions must survive: level 1 is about 17.21, where the whole-number rounding used for
  // deliveryBotPower would give 17.
  const std::vector<ValueCase> cases = {
      {S::catcherBotPower, 0, 16.0f},
      {S::catcherBotPower, 1, 17.209999084472656f},
      {S::catcherBotPower, 3, 19.83454132080078f},
  };
  for (const auto& c : cases) EXPECT_EQ(Balance::GetValue(c.stat, c.level), c.value) << c.level;
}

TEST(Balance, DeliveryBotPowerRoundsToTheNearestAndHalvesToEven) {
  // The rows tell rounding modes apart. Level 10 is 26 x 1.01^10 = 28.72, which flooring would
  // turn into 28. Level 589 is 415564.5, which rounding halves up would turn into 415565. Level
  // 570 is 332939.5 and must go up to 332940, so always taking the lower neighbour fails too.
  const std::vector<ValueCase> cases = {
      // Plain fractions: 28.72, 71.816 and 8.08 go to the nearest whole number, not down.
      {S::deliveryBotPower, 10, 29},
      {S::deliveryBotPower, 25, 72},
      {S::deliveryBotPower, 1, 8},
      // Exact halves in single precision (570, 589 and 591 are the first levels that give one):
      // 332939.5, 415564.5, 425349.5 and 2903384.5 go to the even neighbour, up or down.
      {S::deliveryBotPower, 570, 332940},
      {S::deliveryBotPower, 589, 415564},
      {S::deliveryBotPower, 591, 425350},
      {S::deliveryBotPower, 759, 2903384},
  };
  for (const auto& c : cases) EXPECT_EQ(Balance::GetValue(c.stat, c.level), c.value) << c.level;
}

struct PriceCase {
  S stat;
  int level;
  // Vector equality compares position by position, so the right amounts in another order fail, and
  // so does a missing or extra currency.
  std::vector<CurrencyTuple> entries;  // in the price's order
};

TEST(Balance, PricesMatchTheReferenceTable) {
  // A free price still holds one Money entry of 0, not an empty list (power 0, boatSize 4). Large
  // amounts are the float results: at teamBuilding 9 neighbouring floats are 4096 apart,
  // 50400000000 lies exactly between two of them, and the tie goes to the even one, 50400002048.
  const std::vector<PriceCase> cases = {
      {S::power, 0, {{T::Money, 0}}},
      {S::power, 1, {{T::Money, 5}}},
      {S::power, 95, {{T::Money, 71870}, {T::SpecialFish4, 6}}},
      {S::power, 80, {{T::Money, 19731}, {T::Caviar, 20}, {T::SpecialFish4, 4}}},
      {S::level, 0, {{T::Money, 1000000}}},
      {S::level, 11, {{T::Money, 400000000}}},
      {S::teamBuilding, 7, {{T::Money, 4200000000.0f}, {T::SpecialFish4, 40}}},
      {S::teamBuilding, 8, {{T::Money, 4200000000.0f}, {T::SpecialFish4, 40}}},
      // 12 x 4.2e9 in single precision.
      {S::teamBuilding, 9, {{T::Money, 50400002048.0f}, {T::SpecialFish4, 40}}},
      {S::crewSize, 0, {{T::Money, 0}}},
      {S::crewSize, 5, {{T::Money, 22000}, {T::SpecialFish4, 7}, {T::SpecialFish2, 2}}},
      {S::crewSize, 8, {{T::Money, 200000}, {T::SpecialFish2, 7}}},
      {S::speed, 33, {{T::Money, 8203}, {T::SpecialFish4, 4}, {T::SpecialFish2, 2}}},
      {S::cargo, 45, {{T::Money, 459177}, {T::SpecialFish5, 5}, {T::SpecialFish1, 5}}},
      {S::radius, 52, {{T::Money, 214970}, {T::SpecialFish4, 4}, {T::SpecialFish2, 4}, {T::SpecialFish5, 5}}},
      {S::catcherBotCount, 3, {{T::Money, 50000}, {T::Caviar, 5}}},
      {S::deliveryBotCount, 2, {{T::Money, 64000}, {T::Caviar, 5}}},
      {S::fuel, 4, {{T::Money, 1000000000}}},
      {S::boatSize, 4, {{T::Money, 0}}},
      // 1.3f is a little below 1.3: 400 x 1.3f^2 = 675.99995.
      {S::health, 2, {{T::Money, 675}}},
      {S::health, 30, {{T::Money, 1047997}}},
      {S::level, 1, {{T::Money, 80}}},
      {S::level, 10, {{T::Money, 100000000}}},
      {S::crewSize, 7, {{T::Money, 140000}, {T::SpecialFish4, 10}}},
      {S::teamBuilding, 0, {{T::Money, 0}}},
      {S::teamBuilding, 5, {{T::Money, 55000000}, {T::SpecialFish4, 40}}},
      {S::power, 76, {{T::Money, 13977}, {T::Caviar, 12}, {T::SpecialFish4, 4}}},
      // The ranged extras change at 77, 91, 101 and 111; the listed levels inside them keep theirs.
      {S::power, 77, {{T::Money, 15236}, {T::SpecialFish4, 4}}},
      {S::power, 90, {{T::Money, 46710}, {T::Caviar, 20}, {T::SpecialFish4, 4}}},
      {S::power, 91, {{T::Money, 50914}, {T::SpecialFish4, 6}}},
      {S::power, 100, {{T::Money, 110581}, {T::SpecialFish4, 6}}},
      {S::power, 101, {{T::Money, 120533}, {T::SpecialFish4, 8}}},
      {S::power, 110, {{T::Money, 261785}, {T::SpecialFish4, 8}}},
      {S::power, 111, {{T::Money, 285346}, {T::SpecialFish4, 10}}},
      {S::speed, 56, {{T::Money, 543476}, {T::SpecialFish4, 5}, {T::SpecialFish5, 20}}},
      {S::speed, 57, {{T::Money, 652171}, {T::SpecialFish4, 4}}},
      {S::radius,
       70,
       {{T::Money, 2660354}, {T::SpecialFish4, 5}, {T::SpecialFish5, 12}, {T::SpecialFish1, 17}}},
      {S::radius, 71, {{T::Money, 3059407}, {T::SpecialFish5, 6}}},
      // 150 x 1.15^5 is 301.70: floored, not rounded.
      {S::radius, 5, {{T::Money, 301}}},
      {S::cargo, 46, {{T::Money, 573971}, {T::SpecialFish4, 2}, {T::SpecialFish1, 3}}},
      {S::catcherBotCount, 7, {{T::Money, 31250000}, {T::SpecialFish2, 6}, {T::SpecialFish5, 10}}},
      {S::catcherBotPower, 40, {{T::Money, 4492}}},
      {S::deliveryBotCount, 5, {{T::Money, 32768000}, {T::SpecialFish2, 10}}},
      {S::deliveryBotPower, 10, {{T::Money, 27939}}},
      {S::bankCapacity, 0, {{T::Money, 1000000000}}},
  };
  for (const auto& c : cases) {
    // The whole list is compared, not just Money, so extras that start or stop at the wrong level
    // are caught: power costs 4 SpecialFish4 at level 90 and 6 at level 91.
    EXPECT_EQ(Balance::GetPrice(c.stat, c.level, T::Money).GetCurrencies(), c.entries)
        << statTypeName(c.stat) << " at " << c.level;
  }
}

// A price too large for a float becomes infinity; it is neither capped nor an exception. Code that
// uses such a price has to cope with an infinite amount.
TEST(Balance, VeryHighLevelsGiveInfinitePrices) {
  EXPECT_TRUE(std::isinf(Balance::GetPrice(S::crewSize, 100)[T::Money]));
  EXPECT_TRUE(std::isfinite(Balance::GetPrice(S::crewSize, 60)[T::Money]));
  // 200000 x 3^70 is above the float range, 200000 x 3^69 is not.
  EXPECT_TRUE(std::isinf(Balance::GetPrice(S::crewSize, 78)[T::Money]));
  // Together with the check before it, this fixes the exact level of the overflow. From level 8,
  // which costs 200000, the price triples per level: level 77 is about 1.67e38, level 78 about
  // 5.0e38, and the largest float is about 3.4e38.
  EXPECT_TRUE(std::isfinite(Balance::GetPrice(S::crewSize, 77)[T::Money]));
}

TEST(Balance, NoSpecialFishCohortKeepsMoneyAndCaviarOnly) {
  // The hook is global state, so it stays set for as short a time as possible: only the two prices
  // below are computed under it.
  balanceSources().testNoSpecialFish = [] { return true; };
  // Plain auto makes a copy of the list, which therefore outlives both the temporary price and the
  // hook.
  const auto cargo = Balance::GetPrice(S::cargo, 45).GetCurrencies();
  const auto power = Balance::GetPrice(S::power, 80).GetCurrencies();
  // Reset before the checks, because a failing ASSERT leaves the test at once and would otherwise
  // leave the hook on for later tests.
  balanceSources().testNoSpecialFish = nullptr;
  // Without the hook this same price also asks for 5 SpecialFish5 and 5 SpecialFish1; under it
  // only the Money entry is left, with its amount unchanged.
  EXPECT_EQ(cargo, (std::vector<CurrencyTuple>{{T::Money, 459177}}));
  // ASSERT, because the next line indexes the second entry and must not run on a shorter list.
  ASSERT_EQ(power.size(), 2u);
  EXPECT_EQ(power[1], (CurrencyTuple{T::Caviar, 20}));
}

TEST(Balance, NoneAndUnknownStatsAreOutOfRange) {
  EXPECT_THROW((void)Balance::GetValue(S::none, 1), std::out_of_range);
  EXPECT_THROW((void)Balance::GetPrice(S::none, 1), std::out_of_range);
  // The cast makes a value outside the stats used here, to show that an unknown number is refused
  // just like none.
  EXPECT_THROW((void)Balance::GetValue(static_cast<S>(42), 1), std::out_of_range);
  // EXPECT_THROW does not hand over the exception, so the call is repeated here to read its
  // message. If nothing were thrown this block would pass silently, but the first check of the
  // test covers that case.
  try {
    (void)Balance::GetValue(S::none, 1);
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("type"), std::string::npos);
  }
}

TEST(Balance, BaitItemPricesAreOneBillionPlusTheHighLevels) {
  const std::vector<int> levels = {1, 2, 5};
  const std::vector<T> currencies = {T::Money, T::Caviar};
  const auto price = Balance::GetPrice(buy_types::ItemType::baitCoinsUp, levels, currencies);
  // The result has one entry per requested currency, in the order requested. The size is asserted
  // first because both entries are indexed below.
  ASSERT_EQ(price.size(), 2u);
  // The sum is made in int and then converted: floats near one billion are 64 apart, so 1000000006
  // becomes 1000000000.
  EXPECT_EQ(price[0], (CurrencyTuple{T::Money, static_cast<float>(999999999 + 7)}));
  EXPECT_EQ(price[1].first, T::Caviar);
  const auto none = Balance::GetPrice(buy_types::ItemType::none, levels, currencies);
  // For none the list still has one entry per requested currency, but both read Money 0; the
  // requested Caviar does not appear. The parentheses select the vector constructor that takes a
  // count and a value.
  EXPECT_EQ(none, (std::vector<CurrencyTuple>(2, {T::Money, 0.0f})));
  // Unlike none, an unknown item type throws.
  EXPECT_THROW((void)Balance::GetPrice(static_cast<buy_types::ItemType>(7), levels, currencies),
               std::out_of_range);
}

// One cold value with the level expected for it and the two numbers that GetFrozenLvl writes
// through its reference arguments.
struct FrozenCase {
  float value;
  int level;
  // start is the value at which the band begins. For levels 0 to 4 cap is the band's width, not
  // its end: level 2 starts at 0.15 and is 0.15 wide, so level 3 starts at 0.3.
  float start, cap;
};

TEST(Balance, ColdBands) {
  // A lower limit belongs to the band it opens: 0.049 is level 0, 0.05 is level 1. Negative values
  // fall into level 0, and values from 1 up into level 5. NAN is expected in level 5 as well, so
  // the order and direction of the comparisons matter.
  const std::vector<FrozenCase> cases = {
      {-1, 0, 0, 0.05f},        {0.0f, 0, 0, 0.05f},   {0.049f, 0, 0, 0.05f}, {0.05f, 1, 0.05f, 0.1f},
      {0.15f, 2, 0.15f, 0.15f}, {0.3f, 3, 0.3f, 0.2f}, {0.5f, 4, 0.5f, 0.5f}, {0.99f, 4, 0.5f, 0.5f},
      {1.0f, 5, 1, 1},          {7.0f, 5, 1, 1},       {NAN, 5, 1, 1}};
  for (const auto& c : cases) {
    // No band yields -1, so an output that is left unwritten shows up as a failure.
    float cap = -1, start = -1;
    // Starts as true so that levels 0 to 4 prove the function clears it.
    bool isMax = true;
    // cap is passed before start, the reverse of the order in FrozenCase. Both are float
    // references, so swapping them would still compile.
    EXPECT_EQ(Balance::GetFrozenLvl(c.value, cap, start, isMax), c.level) << c.value;
    EXPECT_EQ(start, c.start) << c.value;
    EXPECT_EQ(cap, c.cap) << c.value;
    EXPECT_EQ(isMax, c.level == 5) << c.value;
  }
}

// The expected points fit 1 / (1 + 4 x cold / capacity): 25 of 100 gives 1/2 and 100 of 100 gives
// 1/5. Cold is held between 0 and the capacity, so -5 still gives 1, and 500 gives 0.2 rather than
// 1/21.
TEST(Balance, ColdEfficiencyFallsToOneFifth) {
  EXPECT_EQ(Balance::GetFrozenEfficiency(0, 100), 1.0f);
  EXPECT_EQ(Balance::GetFrozenEfficiency(-5, 100), 1.0f);
  EXPECT_EQ(Balance::GetFrozenEfficiency(100, 100), 0.2f);
  EXPECT_EQ(Balance::GetFrozenEfficiency(500, 100), 0.2f);
  EXPECT_FLOAT_EQ(Balance::GetFrozenEfficiency(25, 100), 0.5f);
  // With one argument the capacity comes from this hook. At 50 the same cold of 25 is half the
  // capacity, so the result drops from 1/2 to 1/3.
  balanceSources().iceTemperatureCapacity = [] { return 50.0f; };
  EXPECT_FLOAT_EQ(Balance::GetFrozenEfficiency(25), 1.0f / 3.0f);
  balanceSources().iceTemperatureCapacity = nullptr;
}

TEST(BoatBalance, ValuesAndPricesMatchTheReferenceTable) {
  // Running totals of the levels on all earlier boats: the steps 10, 20, 35 and 50 belong to boats
  // 0 to 3.
  const std::vector<int> previous = {0, 10, 30, 65, 115};
  for (int b = 0; b < 5; ++b) EXPECT_EQ(BoatBalance::GetCountLvlInPrevBoats(b), previous[b]) << b;
  // Boat numbers outside the table give 0 instead of throwing, unlike an unknown stat in Balance.
  EXPECT_EQ(BoatBalance::GetCountLvlInPrevBoats(9), 0);
  EXPECT_EQ(BoatBalance::GetCountLvlInPrevBoats(-1), 0);
  // Single-precision results worked out by hand.
  EXPECT_EQ(BoatBalance::TurboEngineValue(3, 1), 2.73852992f);
  // Nine significant digits are enough to name one exact float, so these literals can be compared
  // without a tolerance.
  EXPECT_EQ(BoatBalance::FridgeValue(5, 2), 34.3783035f);
  EXPECT_EQ(BoatBalance::HullArmorValue(10, 3), 42.8571396f);
  EXPECT_EQ(BoatBalance::SlowRodsValue(0, 4), 30.8055763f);
  EXPECT_EQ(BoatBalance::SlowRodsValue(20, 2), 18.6100178f);
  EXPECT_EQ(BoatBalance::RegenHullValue(7, 3), 6.4000001f);
  EXPECT_EQ(BoatBalance::FarRodsValue(3, 4), 5.30000019f);
  EXPECT_EQ(BoatBalance::StrongThreadValue(4, 3), 6000.0f);
  EXPECT_EQ(BoatBalance::ExpFishValue(0, 2), 10.0f);
  EXPECT_EQ(BoatBalance::IceTemperatureCapacityValue(10), 4687.83203f);
  EXPECT_EQ(BoatBalance::IceFishingPowerValue(20), 80.6110229f);
  EXPECT_EQ(BoatBalance::IceTemperatureRegenValue(5), 0.659273863f);
  EXPECT_EQ(BoatBalance::StorageValue(3, 2), 250.0f + 12.0f * 3);
  // The second argument decides whether there is any value at all: StorageValue(3, 2) is 286 but
  // (3, 7) is 0. In the same way RegenHullValue, ExpFishValue and MinesPowerValue are checked
  // below with an argument that gives 0.
  EXPECT_EQ(BoatBalance::StorageValue(3, 7), 0.0f);
  EXPECT_EQ(BoatBalance::HullHPValue(5, 4), 120.0f);
  EXPECT_EQ(BoatBalance::RegenHullValue(3, 1), 0.0f);
  EXPECT_EQ(BoatBalance::ExpFishValue(3, 0), 0.0f);
  EXPECT_EQ(BoatBalance::ExpFishValue(3, 1), 1.5f);
  EXPECT_EQ(BoatBalance::MinesPowerValue(10, 4), 60.0f);
  EXPECT_EQ(BoatBalance::MinesPowerValue(10, 2), 0.0f);

  // Costs are whole numbers, so neighbouring levels can cost the same, as levels 1 and 2 do here.
  const std::vector<float> boat0 = {1, 2, 2, 3, 4};
  for (int l = 0; l < 5; ++l) EXPECT_EQ(BoatBalance::StandartCost(l, 0)[T::Caviar], boat0[l]) << l;
  const std::vector<float> boat4 = {25, 44, 60};
  for (int l = 0; l < 3; ++l) EXPECT_EQ(BoatBalance::StandartCost(l, 4)[T::Caviar], boat4[l]) << l;
  // Each market charges its own currency, so the index matters as much as the amount: SpecialFish7
  // for green, SnowFlake for ice.
  const std::vector<float> green = {4, 8, 13, 18, 24};
  const std::vector<float> ice = {5, 7, 10, 13, 16};
  for (int l = 0; l < 5; ++l) {
    EXPECT_EQ(BoatBalance::StandartCostGreenMarket(l)[T::SpecialFish7], green[l]) << l;
    EXPECT_EQ(BoatBalance::StandartCostIceMarket(l)[T::SnowFlake], ice[l]) << l;
  }
  EXPECT_EQ(BoatBalance::IceMarketBoosters(0).GetCurrencies(),
            (std::vector<CurrencyTuple>{{T::SnowFlake, 23}, {T::Money, 5420000}}));
  // Caviar is added only at some levels. Where it is tested it fits 40 x (L + 1): 120 at level 2
  // and 280 at level 6, while levels 0 and 3 have none.
  EXPECT_EQ(BoatBalance::IceMarketBoosters(2).GetCurrencies(),
            (std::vector<CurrencyTuple>{{T::SnowFlake, 30}, {T::Money, 10444632}, {T::Caviar, 120}}));
  const std::vector<float> boat2 = {5, 9, 12, 15, 18};
  for (int l = 0; l < 5; ++l) EXPECT_EQ(BoatBalance::StandartCost(l, 2)[T::Caviar], boat2[l]) << l;
  EXPECT_EQ(BoatBalance::StandartCost(1, -1)[T::Caviar], 2.0f) << "other boats take the factor 1";
  EXPECT_EQ(BoatBalance::StandartCostGreenMarket(10)[T::SpecialFish7], 72);
  EXPECT_EQ(BoatBalance::StandartCostIceMarket(10)[T::SnowFlake], 37);
  EXPECT_EQ(BoatBalance::IceMarketBoosters(6).GetCurrencies(),
            (std::vector<CurrencyTuple>{{T::SnowFlake, 53}, {T::Money, 21506806}, {T::Caviar, 280}}));
  EXPECT_EQ(BoatBalance::IceMarketBoosters(3).GetCurrencies().size(), 2u) << "no caviar when L + 1 is 4";
  const std::vector<float> iap = {100, 150, 250, 400, 600, 1000, 1500, 2000, 2500, 3000};
  for (int l = 0; l < 10; ++l)
    EXPECT_EQ(BoatBalance::StandartCostIAPBoosters(l)[T::HardCurrency], iap[l]) << l;
  EXPECT_EQ(BoatBalance::StandartCostIAPBoosters(10)[T::HardCurrency], 931);
  EXPECT_EQ(BoatBalance::StandartCostIAPBoosters(15)[T::HardCurrency], 2842);
  const std::vector<std::vector<CurrencyTuple>> evolution = {{{T::Money, 50000}, {T::Caviar, 50}},
                                                             {{T::Money, 800000}, {T::Caviar, 400}},
                                                             {{T::Money, 12000000}, {T::Caviar, 3000}},
                                                             {{T::Money, 380000000}, {T::Caviar, 12000}}};
  for (int l = 0; l < 4; ++l) EXPECT_EQ(BoatBalance::BoatEvolutionCost(l).GetCurrencies(), evolution[l]) << l;
  // Levels outside 0 to 4 give a price of 1 Money and 1 Caviar, neither zero nor an exception, so
  // the price alone does not tell a caller that the level is out of range.
  EXPECT_EQ(BoatBalance::BoatEvolutionCost(-1).GetCurrencies(),
            (std::vector<CurrencyTuple>{{T::Money, 1}, {T::Caviar, 1}}));
  // The literal itself rounds to 24999999488, as floats of this size are 2048 apart; the check
  // compares two floats, not an exact 25 billion.
  EXPECT_EQ(BoatBalance::BoatEvolutionCost(4).GetCurrencies(),
            (std::vector<CurrencyTuple>{{T::Money, 25000000000.0f}, {T::Caviar, 90000}}));
  EXPECT_EQ(BoatBalance::BoatEvolutionCost(5).GetCurrencies(),
            (std::vector<CurrencyTuple>{{T::Money, 1}, {T::Caviar, 1}}));
}

TEST(BalanceMedal, TopLevelCountsDouble) {
  EXPECT_EQ(BalanceMedal::CargoValue(100, 3), 20000.0f);
  // One level below the top there is no doubling: 100 x 99 = 9900, against 100 x 100 x 2 = 20000
  // at level 100.
  EXPECT_EQ(BalanceMedal::CargoValue(99, 3), 9900.0f);
  EXPECT_EQ(BalanceMedal::FishingPowerValue(2, 7), 20.0f);
  EXPECT_EQ(BalanceMedal::HitPointsValue(10, 2), 60.0f);
  EXPECT_EQ(BalanceMedal::MiningMetall(100, 2), 100.0f);
  EXPECT_EQ(BalanceMedal::GetKoefMaxLevel(100), 2.0f);
  // The factor 2 belongs to level 100 exactly; level 101 is back at 1, so the test is for equality
  // and not for "at least".
  EXPECT_EQ(BalanceMedal::GetKoefMaxLevel(101), 1.0f);
  EXPECT_EQ(BalanceMedal::FishingPowerValue(100, 3), 1600000.0f);
  EXPECT_EQ(BalanceMedal::HitPointsValue(100, 0), 400.0f);
  // 0.04 x 4 x 100 x 2, 0.04 x 2 x 7 and 0.2 x 3 x 33 in single precision, in that order.
  EXPECT_EQ(BalanceMedal::RegenValue(100, 3), 32.0f);
  EXPECT_EQ(BalanceMedal::RegenValue(7, 1), 0.560000002f);
  // 0.2f x 3 rounds up to 0.60000002, and times 33 that gives 19.8000011. The literal 19.8f is one
  // float lower and would fail, as would multiplying 33 by 0.2f first.
  EXPECT_EQ(BalanceMedal::CriticalExpValue(33, 3), 19.8000011f);
  EXPECT_EQ(BalanceMedal::CriticalResourceValue(100, 1), 40.0f);
  EXPECT_EQ(BalanceMedal::HeatResistanceValue(7, 2), 10.5f);
  // Both MiningMetall checks fit 0.25 x second argument x level: 0.25 x 3 x 99 = 74.25 here, and
  // 0.25 x 2 x 100 = 50 doubled to 100 at the top level.
  EXPECT_EQ(BalanceMedal::MiningMetall(99, 3), 74.25f);
}

TEST(AdsBalance, GiftTemplates) {
  const auto& gift = AdsBalance::Ads.gift;
  const auto& fast = AdsBalance::Ads.fastGift;
  EXPECT_EQ(gift.name, "Gift");
  // Gathering the three times in one vector checks them together, and a failure prints both lists
  // side by side.
  EXPECT_EQ((std::vector<float>{gift.firstAppearTime, gift.activeTime, gift.appearTime}),
            (std::vector<float>{40, 15, 105}));
  EXPECT_EQ(fast.name, "fastGift");
  EXPECT_EQ((std::vector<float>{fast.firstAppearTime, fast.activeTime, fast.appearTime}),
            (std::vector<float>{30, 10, 20}));
}

}  // namespace
}  // namespace dh::game
