/*
 * Tests the bronze, silver and gold medal sets, from their prices to the bonuses they add up to.
 * Apart from the price table, each test builds an EconomyWorld over its own MemoryStore and works
 * on the sets held by its Attributes object. A purchase takes metal from the wallet, raises the
 * set's purchase count and adds levels to drawn medals; medalValue then combines those levels
 * across the sets.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/economy/attribute_values.hpp"
#include "game/economy/economy_fixture.hpp"

namespace dh::game {
namespace {

using testing::EconomyWorld;
using T = Currency::Type;
using M = MedalSlot;

TEST(Medals, SetPricesByPurchaseCount) {
  struct Row {
    // A plain function pointer fits because the cost functions are static: a price depends on the
    // purchase count alone, so no world or store is needed.
    Price (*cost)(int);
    int count;
    T metal;
    float amount;
  };
  // The rows pin both ends of each curve. Bronze costs 79855 at count 185, reaches 80000 at 186
  // and still costs that at 399.
  const Row rows[] = {
      {&MedalAttributes::BronzeCost, 0, T::Metall1, 345},
      {&MedalAttributes::BronzeCost, 1, T::Metall1, 561},
      {&MedalAttributes::BronzeCost, 2, T::Metall1, 792},
      {&MedalAttributes::BronzeCost, 185, T::Metall1, 79855},
      {&MedalAttributes::BronzeCost, 186, T::Metall1, 80000},
      {&MedalAttributes::BronzeCost, 399, T::Metall1, 80000},
      {&MedalAttributes::SilverCost, 0, T::Metall2, 21},
      {&MedalAttributes::SilverCost, 2, T::Metall2, 56},
      {&MedalAttributes::SilverCost, 303, T::Metall2, 24000},
      {&MedalAttributes::GoldCost, 0, T::Metall3, 1},
      {&MedalAttributes::GoldCost, 1, T::Metall3, 3},
      {&MedalAttributes::GoldCost, 2, T::Metall3, 4},
      {&MedalAttributes::GoldCost, 463, T::Metall3, 5000},
  };
  for (const Row& r : rows) {
    const Price p = r.cost(r.count);
    EXPECT_EQ(p.GetCurrencies(), (std::vector<CurrencyTuple>{{r.metal, r.amount}})) << "count " << r.count;
  }
}

TEST(Medals, TheSetsHoldTheirKindsUnderTheirKeys) {
  // Declared before the world so that it is destroyed after it: the world's destructor still quits
  // a runtime that uses this store.
  MemoryStore store;
  EconomyWorld w(store);
  EXPECT_EQ(w.attributes->bronze.listMedalAttributes.size(), 4u);
  EXPECT_EQ(w.attributes->silver.listMedalAttributes.size(), 8u);
  EXPECT_EQ(w.attributes->gold.listMedalAttributes.size(), 11u);
  // A kind the set lacks still has a slot, but with a null attr, so check it before dereferencing.
  EXPECT_EQ(w.attributes->bronze.slot(M::medalBronzeMining).attr, nullptr);
  EXPECT_EQ(w.attributes->silver.slot(M::medalHeatResistance).attr->levelKey(),
            "silver_medalHeatResistanceLevel");
  EXPECT_EQ(w.attributes->gold.listMedalAttributes.back()->maximumLevelUpgrade, 100);
}

TEST(Medals, BuyingOneTakesTheSetsPriceAndRaisesOneMedal) {
  MemoryStore store;
  EconomyWorld w(store);
  MedalAttributes& bronze = w.attributes->bronze;
  w.give(T::Metall1, 344.0f);
  EXPECT_FALSE(bronze.IsCanBuyOne());
  w.give(T::Metall1, 400.0f);
  ASSERT_TRUE(bronze.IsCanBuyOne());
  const auto [medal, tier] = bronze.BuyOne();
  EXPECT_EQ(tier, 0);
  // 400 less the first bronze price of 345.
  EXPECT_FLOAT_EQ(w.wallet().Get(T::Metall1), 55.0f);
  EXPECT_EQ(bronze.CurrentLvl(), 1);
  EXPECT_EQ(store.getInt("Medals_bronze_"), 1);
  EXPECT_EQ(medal->CurrentLevel(), 1);
  EXPECT_EQ(store.getInt(medal->levelKey()), 1);
  int levels = 0;
  for (Attribute* a : bronze.listMedalAttributes) levels += a->CurrentLevel();
  EXPECT_EQ(levels, 1);
}

TEST(Medals, FiveCostAndTheLastFourLevels) {
  MemoryStore store;
  EconomyWorld w(store);
  MedalAttributes& bronze = w.attributes->bronze;
  EXPECT_EQ(bronze.GetFiveCost()[T::Metall1], 4021.0f);
  w.give(T::Metall1, 1e9f);
  for (Attribute* a : bronze.listMedalAttributes) a->setCurrentLevel(100);
  // Must follow the loop that puts every medal at 100: this one alone is reopened, leaving 100 -
  // 96 = 4 levels, enough for one purchase but not for five.
  bronze.listMedalAttributes[2]->setCurrentLevel(96);
  EXPECT_EQ(bronze.GetRemainingLevels(), 4);
  EXPECT_TRUE(bronze.IsCanBuyOne());
  EXPECT_FALSE(bronze.IsCanBuyFive());
  const auto [medal, tier] = bronze.BuyOne();
  EXPECT_EQ(medal, bronze.listMedalAttributes[2]) << "the only medal below its cap";
}

TEST(Medals, BuyingFiveDrawsFiveLevels) {
  MemoryStore store;
  EconomyWorld w(store);
  MedalAttributes& gold = w.attributes->gold;
  w.give(T::Metall3, 100.0f);
  ASSERT_TRUE(gold.IsCanBuyFive());
  // Read before buying, because the price depends on the purchase count, which BuyFive raises.
  const float five = gold.GetFiveCost()[T::Metall3];
  const auto results = gold.BuyFive();
  EXPECT_FLOAT_EQ(w.wallet().Get(T::Metall3), 100.0f - five);
  EXPECT_EQ(gold.CurrentLvl(), 5);
  int levels = 0;
  // Summed over the set, since one medal may be drawn more than once.
  for (Attribute* a : gold.listMedalAttributes) levels += a->CurrentLevel();
  EXPECT_EQ(levels, 5);
  for (const auto& [medal, tier] : results) EXPECT_EQ(tier, 2);
}

TEST(Medals, AKindSumsOverEverySetThatHasIt) {
  MemoryStore store;
  // Saved levels go in before the world is built, so that the attributes find them when they
  // start.
  store.setInt("bronze_medalFishingPowerLevel", 2);
  store.setInt("gold_medalFishingPowerLevel", 1);
  store.setInt("silver_medalBronzeMiningLevel", 4);
  EconomyWorld w(store);
  EXPECT_FLOAT_EQ(medalValue(M::medalFishingPower), 10000.0f) << "1000 x 2 + 8000 x 1";
  EXPECT_FLOAT_EQ(medalValue(M::medalBronzeMining), 2.0f) << "0.25 x 2 x 4, silver only";
  EXPECT_FLOAT_EQ(medalValue(M::medalCargo), 0.0f);
  // A purchase shows in the combined value at once.
  w.attributes->bronze.slot(M::medalCargo).attr->ForceUpgrade();
  EXPECT_FLOAT_EQ(medalValue(M::medalCargo), 50.0f);
}

TEST(Medals, TheDrawIsSeededAndReachesEveryMedal) {
  MemoryStore store;
  EconomyWorld w(store);
  MedalAttributes& silver = w.attributes->silver;
  w.give(T::Metall2, 1e9f);
  std::set<Attribute*> drawn;
  for (int i = 0; i < 60; ++i) drawn.insert(silver.BuyOne().first);
  EXPECT_EQ(drawn.size(), 8u);
}

}  // namespace
}  // namespace dh::game
