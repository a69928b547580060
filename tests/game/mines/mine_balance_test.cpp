// The mine kinds' tables and curves, level by level, and what their attributes allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/mines/mine_balance.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;

// Pins the numbers a mine kind gives at chosen levels. A row of expected values goes into a
// parameterised test, which looks the kind up by name and compares its income, its capacity and
// both prices with the row. The plain tests after it check what single rows can't show: the sum of
// a whole price curve, the ratios between levels, and the cap and flags of a family. They share no
// state, since they only ask MineBalance for values, so they can run in any order.
struct LevelCase {
  const char* name;
  int level;
  float income;
  float capacity;
  T incomeCurrency;
  float incomePrice;
  T capacityCurrency;
  float capacityPrice;
};

class MineKindLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MineKindLevels, ValuesAndPricesOfEveryKindByItsName) {
  const LevelCase& c = GetParam();
  const MineKind& kind = MineBalance::kind(c.name);
  SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(c.level));
  // The tolerance is relative with a floor: an expected 1000000 may be off by 10, while an
  // expected 0 would allow no error at all without the 1e-6.
  auto near = [](float expected) { return std::max(std::abs(expected) * 1e-5f, 1e-6f); };
  EXPECT_NEAR(MineBalance::incomeValue(kind, c.level), c.income, near(c.income));
  EXPECT_NEAR(MineBalance::capacityValue(kind, c.level), c.capacity, near(c.capacity));
  const Price income = MineBalance::incomePrice(kind, c.level);
  const Price capacity = MineBalance::capacityPrice(kind, c.level);
  // Stops the case before the price is indexed by currency, because an extra entry in another
  // currency would not show in the comparisons below.
  ASSERT_EQ(income.currencies.size(), 1u) << "a one-entry price";
  EXPECT_FLOAT_EQ(income[c.incomeCurrency], c.incomePrice);
  EXPECT_FLOAT_EQ(capacity[c.capacityCurrency], c.capacityPrice);
}

// A price belongs to the step that leaves its level, so the last table level, 10, costs 0. The
// bonus rows fit a capacity of (2 + 0.1 L) times the income of level L + 1: MineMetallBonusMoney
// at level 2 gives 2.2 * 1500000. The MineGold7 rows fit an income of 30 * L^1.5 + 10 and a
// capacity of 100000 + 1200 * L^2, so level 4 gives 250 and 119200. Its currency repeats after
// five levels, which is why levels 0 and 5 both ask for SpecialFish4.
INSTANTIATE_TEST_SUITE_P(
    Tables, MineKindLevels,
    ::testing::Values(
        // Any other name: the common table; level 0 has no income and the base capacity.
        LevelCase{"Mine", 0, 0, 10, T::Money, 20, T::Money, 20},
        LevelCase{"SomeNewMine", 1, 10, 40, T::Money, 150, T::Money, 150},
        LevelCase{"Mine", 9, 90, 1500, T::Money, 2000, T::Money, 2000},
        LevelCase{"Mine", 10, 110, 2000, T::Money, 0, T::Money, 0},
        LevelCase{"MineGold2", 3, 25, 240, T::Money, 80, T::Money, 80},
        LevelCase{"MineGold2", 10, 250, 3000, T::Money, 0, T::Money, 0},
        LevelCase{"MineGold3", 1, 1, 40, T::Money, 150, T::Money, 150},
        LevelCase{"MineGold3", 2, 15, 140, T::Money, 250, T::Money, 250},
        LevelCase{"MineGold4", 0, 0, 400, T::Money, 400, T::Money, 400},
        LevelCase{"MineGold4", 5, 400, 10000, T::Money, 6000, T::Money, 6000},
        LevelCase{"MineSF4", 4, 0.75f, 30, T::SpecialFish4, 100, T::SpecialFish4, 100},
        LevelCase{"MineSnowFlake8", 9, 0.9f, 45, T::SpecialFish4, 10000000, T::SpecialFish4, 10000000},
        // The bonus mines' closed formulas.
        LevelCase{"MineMetallBonusMoney", 2, 1000000, 2.2f * 1500000, T::Metall1, 1000, T::Metall1, 1000},
        LevelCase{"MineMetallBonusCaviar", 0, 0, 4, T::Metall3, 50, T::Metall3, 50},
        LevelCase{"MineMetallBonusSnowFlake", 4, 160, 2.4f * 20 * 11.18034f, T::Metall2, 130, T::Metall2, 130},
        // "MineGold7": five special fish in turn; every fifth step is dearer.
        LevelCase{"MineGold7", 0, 10, 100000, T::SpecialFish4, 5, T::SpecialFish4, 5},
        LevelCase{"MineGold7", 1, 40, 101200, T::SpecialFish2, 5, T::SpecialFish2, 5},
        LevelCase{"MineGold7", 2, 30 * 2.828427f + 10, 104800, T::SpecialFish5, 5, T::SpecialFish5, 5},
        LevelCase{"MineGold7", 3, 30 * 5.196152f + 10, 110800, T::SpecialFish1, 5, T::SpecialFish1, 5},
        LevelCase{"MineGold7", 4, 250, 119200, T::SpecialFish3, 20, T::SpecialFish3, 20},
        LevelCase{"MineGold7", 5, 30 * 11.18034f + 10, 130000, T::SpecialFish4, 8, T::SpecialFish4, 8},
        LevelCase{"MineGold7", 9, 820, 197200, T::SpecialFish3, 23, T::SpecialFish3, 23}));

TEST(MineKinds, TheMetalMinesReachTheirLevel200IncomeAndPriceSum) {
  struct Case {
    const char* name;
    T currency;
    float w;  // income at level 200
    float q;  // income prices of levels 1 to 199
  };
  for (const Case& c : {Case{"MineBronzeMetall", T::Metall1, 10000, 1000000},
                        Case{"MineSilverMetall", T::Metall1, 2000, 3000000},
                        Case{"MineGoldMetall", T::Metall2, 400, 1000000}}) {
    SCOPED_TRACE(c.name);
    const MineKind& kind = MineBalance::kind(c.name);
    EXPECT_EQ(kind.maxLevel, 200);
    EXPECT_EQ(kind.family, MineFamily::Metal);
    EXPECT_NEAR(MineBalance::incomeValue(kind, 200), c.w, c.w * 1e-5f);
    // Summed in double so that adding 199 float prices brings in no rounding of its own that could
    // use up the tolerance.
    double sum = 0.0;
    // Level 199 pays for the last step, to the cap of 200. Level 0 is left out because its price
    // follows a rule of its own, tested below.
    for (int level = 1; level <= 199; ++level) sum += MineBalance::incomePrice(kind, level)[c.currency];
    EXPECT_NEAR(sum, c.q, c.q * 1e-4);
    // Capacity prices are half the income prices from level 1 on.
    EXPECT_FLOAT_EQ(MineBalance::capacityPrice(kind, 50)[c.currency],
                    MineBalance::incomePrice(kind, 50)[c.currency] * 0.5f);
  }
}

// The free step has to be exactly 0: a player with no Metall1 at all can then still start the
// bronze mine.
TEST(MineKinds, TheBronzeMinesFirstIncomeStepIsFreeAndTheOthersAreNot) {
  EXPECT_EQ(MineBalance::incomePrice(MineBalance::kind("MineBronzeMetall"), 0)[T::Metall1], 0.0f);
  EXPECT_GT(MineBalance::capacityPrice(MineBalance::kind("MineBronzeMetall"), 0)[T::Metall1], 0.0f);
  EXPECT_GT(MineBalance::incomePrice(MineBalance::kind("MineSilverMetall"), 0)[T::Metall1], 0.0f);
}

// Level 0 is a case of its own: the formula alone would give F(0) = 5 parts, about 10.4, where the
// mine must yield nothing.
TEST(MineKinds, PowerAndSummedCurvesHaveTheirShapes) {
  const MineKind& bronze = MineBalance::kind("MineBronzeMetall");
  // F(x) = x^1.6 + 5: level 0 yields nothing, level 1 six parts of F(200).
  EXPECT_EQ(MineBalance::incomeValue(bronze, 0), 0.0f);
  // The scale that makes level 200 yield 10000. 200^1.6 is about 4804, so it comes to about 2.08,
  // level 1 yields about 12.5 and the capacity at level 0 is about 25.
  const float kI = 10000.0f / (std::pow(200.0f, 1.6f) + 5.0f);
  EXPECT_NEAR(MineBalance::incomeValue(bronze, 1), 6.0f * kI, 1e-3f);
  // Capacity (0.4 L + 2) F(L + 1) kI.
  EXPECT_NEAR(MineBalance::capacityValue(bronze, 0), 2.0f * 6.0f * kI, 1e-3f);
  const MineKind& silver = MineBalance::kind("MineSilverMetall");
  // Summed curves: F(1) = 1, F(2) = 2.1, F(3) = 3.3 (A grows by 0.1 a level at first).
  const float f1 = MineBalance::incomeValue(silver, 1);
  // Dividing by the first level cancels the scale, so the shape is tested without knowing it: 1 +
  // 1.1 = 2.1, then 2.1 + 1.2 = 3.3.
  EXPECT_NEAR(MineBalance::incomeValue(silver, 2) / f1, 2.1f, 1e-5f);
  EXPECT_NEAR(MineBalance::incomeValue(silver, 3) / f1, 3.3f, 1e-5f);
}

// A name without a table of its own takes the common cap of 10, so a new mine works before it has
// been given numbers.
TEST(MineKinds, CapsOfEachFamily) {
  EXPECT_EQ(MineBalance::kind("anything").maxLevel, 10);
  EXPECT_EQ(MineBalance::kind("MineMetallBonusMoney").maxLevel, 500);
  EXPECT_EQ(MineBalance::kind("MineGold7").maxLevel, 100);
  EXPECT_EQ(MineBalance::kind("MineGold7").capacityDescription, "Maximum loot");
  EXPECT_TRUE(MineBalance::kind("MineGoldMetall").recordsCurves());
  EXPECT_FALSE(MineBalance::kind("MineGold2").recordsCurves());
}

}  // namespace
}  // namespace dh::game
