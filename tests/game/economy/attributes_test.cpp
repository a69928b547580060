/*
 * Checks upgradeable attributes against values and prices worked out by hand, then the rules for
 * buying them, saving them and showing them as text. The tests build an EconomyWorld over a
 * MemoryStore, set levels directly or through Upgrade, and read the results back from the
 * attribute, the wallet and the store. Attributes::instance is shared by the whole process, so the
 * free accessors attributeValue and attributeLevel answer for the world created last. The boat
 * evolution level ties the tests together: it sets the caps of the black market attributes, and
 * buying it needs all of those caps filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/economy/attribute_values.hpp"
#include "game/economy/economy_fixture.hpp"
#include "game/framework/float_extension.hpp"

namespace dh::game {
namespace {

using testing::EconomyWorld;
using A = AttributeId;
using T = Currency::Type;

// One expected state of an attribute on boat 0. Value and price both belong to the same level: for
// turboEngine at level 1 the value is 0.4, and 2 Caviar is what the step from 1 to 2 costs.
struct TableRow {
  A id;
  int level;
  float value;
  std::vector<CurrencyTuple> price;  // of the step to the next level
  // Highest level on boat 0. With a cap of 0 the attribute is not for sale at all, although its
  // formula still yields a price.
  int cap;
};

// Values and prices worked out by hand from the market formulas, on boat 0.
const std::vector<TableRow> table = {
    {A::turboEngine, 0, 0.0f, {{T::Caviar, 1}}, 10},
    {A::turboEngine, 1, 0.4f, {{T::Caviar, 2}}, 10},
    {A::turboEngine, 10, 0.4f * 5.6234133f, {{T::Caviar, 7}}, 10},  // 10^0.75; nearest(11^0.8 = 6.81)
    {A::storage, 1, 5.0f, {{T::Caviar, 2}}, 10},
    {A::storage, 10, 50.0f, {{T::Caviar, 7}}, 10},
    {A::hullHP, 10, 10.0f, {{T::Caviar, 7}}, 10},
    {A::strongThread, 10, 50.0f, {{T::Caviar, 7}}, 10},
    {A::fridge, 1, 2.0f, {{T::Caviar, 2}}, 10},
    {A::hullArmor, 0, 0.0f, {{T::Caviar, 1}}, 0},  // not for sale on the first boat
    {A::farRods, 0, 0.0f, {{T::Caviar, 1}}, 0},
    {A::greenDamage, 0, 0.0f, {{T::SpecialFish7, 4}}, 20},
    {A::greenDamage, 1, 1000.0f, {{T::SpecialFish7, 8}}, 20},
    {A::greenDamage, 20, 20000.0f, {{T::SpecialFish7, 200}}, 20},  // floor(0.3 * 23^2 + 42 = 200.7)
    {A::greenHP, 20, 200.0f, {{T::SpecialFish7, 200}}, 20},
    {A::greenRegen, 1, 0.1f, {{T::SpecialFish7, 8}}, 20},
    {A::iceTemperatureRegen, 0, 0.0f, {{T::SnowFlake, 5}}, 200},
    {A::iceTemperatureRegen, 1, 0.13f, {{T::SnowFlake, 7}}, 200},
    {A::iceTemperatureCapacity, 0, 2000.0f, {{T::SnowFlake, 5}}, 200},
    {A::iceTemperatureCapacity, 1, 2260.0f, {{T::SnowFlake, 7}}, 200},
    {A::iceFishingPower, 0, 0.0f, {{T::SnowFlake, 23}, {T::Money, 5420000}}, 200},
    {A::iceFishingPower, 1, 3.0f, {{T::SnowFlake, 26}, {T::Money, 7898800}}, 200},
    {A::iceExpBoost, 200, 600.0f, {}, 200},
    {A::iceSnowFlakeIncome, 1, 10.0f, {{T::SnowFlake, 26}, {T::Money, 7898800}}, 200},
    {A::permanentBoosterExp, 0, 0.0f, {{T::HardCurrency, 100}}, 10},
    {A::permanentBoosterExp, 1, 10.0f, {{T::HardCurrency, 150}}, 10},
    {A::permanentBoosterFishingPower, 10, 200.0f, {{T::HardCurrency, 931}}, 10},
    {A::permanentBoosterResources, 1, 10.0f, {{T::HardCurrency, 150}}, 10},
    {A::boatEvolutionLvl, 0, 0.0f, {{T::Money, 50000}, {T::Caviar, 50}}, 4},
    {A::boatEvolutionLvl, 1, 1.0f, {{T::Money, 800000}, {T::Caviar, 400}}, 4},
    {A::boatEvolutionLvl, 4, 4.0f, {{T::Money, 25e9f}, {T::Caviar, 90000}}, 4},
};

TEST(Attributes, TheTableAtLevelZeroOneAndTheCap) {
  MemoryStore store;
  EconomyWorld w(store);
  ASSERT_EQ(Attributes::instance, w.attributes);
  for (const TableRow& row : table) {
    SCOPED_TRACE(std::string(Attributes::fieldName(row.id)) + " level " + std::to_string(row.level));
    Attribute& a = w.attribute(row.id);
    EXPECT_EQ(a.maximumLevelUpgrade, row.cap);
    a.setCurrentLevel(row.level);
    // Needed after setting a level directly, since value is a stored result that the next lines
    // and the accessor read.
    a.RefreshValue();
    // The tolerance is relative above 1 and absolute below it: 20 for a value of 20000, but 0.001
    // for 0.13.
    EXPECT_NEAR(a.value, row.value, 1e-3f * std::max(1.0f, row.value));
    EXPECT_EQ(attributeValue(row.id), a.value) << "the accessor reads the attribute";
    // A row without a price, such as iceExpBoost at its cap of 200, checks only the value and the
    // cap.
    if (row.price.empty()) continue;
    const Price price = a.GetCost(row.level);
    EXPECT_EQ(price.GetCurrencies(), row.price);
    // Back to level 0 so that a row leaves nothing behind. This matters most for boatEvolutionLvl,
    // because a raised boat level changes the caps of other attributes.
    a.setCurrentLevel(0);
    a.RefreshValue();
  }
}

// These keys find the levels in existing saves, so a changed stem would make a player's upgrades
// start again from zero. The stems do not always match the attribute's name: expCaviar is kept
// under expFishLevel.
TEST(Attributes, LevelKeysAreTheStemFollowedByLevel) {
  MemoryStore store;
  EconomyWorld w(store);
  EXPECT_EQ(w.attribute(A::boatEvolutionLvl).levelKey(), "boat upgradeLevel");
  EXPECT_EQ(w.attribute(A::expCaviar).levelKey(), "expFishLevel");
  EXPECT_EQ(w.attribute(A::greenDamage).levelKey(), "green_bonusPowerLevel");
  EXPECT_EQ(w.attribute(A::iceTemperatureCapacity).levelKey(), "Ice_TemperatureCapacityLevel");
  EXPECT_EQ(w.attribute(A::permanentBoosterFishingPower).levelKey(), "IAP_permanentBoosterFishingPowerLevel");
}

TEST(Attributes, APaidUpgradeTakesTheExactPriceAndRaisesTheLevel) {
  MemoryStore store;
  EconomyWorld w(store);
  w.give(T::Caviar, 3.5f);
  Attribute& turbo = w.attribute(A::turboEngine);
  ASSERT_TRUE(turbo.IsCanUpgrade());
  turbo.Upgrade();
  EXPECT_EQ(turbo.CurrentLevel(), 1);
  EXPECT_FLOAT_EQ(turbo.value, 0.4f);
  EXPECT_FLOAT_EQ(w.wallet().Get(T::Caviar), 2.5f);
  // No frame runs between the purchase and this read, so Upgrade itself has to write the level to
  // the store.
  EXPECT_EQ(store.getInt("turboEngineLevel"), 1);
  turbo.Upgrade();  // level 1 costs 2
  EXPECT_FLOAT_EQ(w.wallet().Get(T::Caviar), 0.5f);
  turbo.Upgrade();  // level 2 costs 2: refused
  EXPECT_EQ(turbo.CurrentLevel(), 2);
  EXPECT_FLOAT_EQ(w.wallet().Get(T::Caviar), 0.5f) << "a refused upgrade takes nothing";
}

TEST(Attributes, TheCapStopsThePurchase) {
  MemoryStore store;
  EconomyWorld w(store);
  w.give(T::Caviar, 1000.0f);
  Attribute& storage = w.attribute(A::storage);
  // One step below the cap of 10, with far more Caviar than the step costs, so that the first
  // purchase succeeds and the second can be refused only by the cap.
  storage.setCurrentLevel(9);
  storage.Upgrade();
  EXPECT_EQ(storage.CurrentLevel(), 10);
  EXPECT_FALSE(storage.IsCanUpgrade());
  const float before = w.wallet().Get(T::Caviar);
  storage.Upgrade();
  EXPECT_EQ(storage.CurrentLevel(), 10);
  EXPECT_EQ(w.wallet().Get(T::Caviar), before);
  Attribute& armor = w.attribute(A::hullArmor);
  EXPECT_FALSE(armor.IsCanUpgrade()) << "cap 0 on the first boat, whatever the wallet holds";
  armor.Upgrade();
  EXPECT_EQ(armor.CurrentLevel(), 0);
}

TEST(Attributes, TheSavedLevelSurvivesARestartAndIsReadBeforeFirstUse) {
  MemoryStore store;
  {
    // The inner scope destroys the first world before the second is built on the same store, as a
    // restart would. The two upgrades cost 4 and 8 of the 100 given.
    EconomyWorld w(store);
    w.give(T::SpecialFish7, 100.0f);
    w.attribute(A::greenDamage).Upgrade();
    w.attribute(A::greenDamage).Upgrade();
    w.frames(1);
  }
  EXPECT_EQ(store.getInt("green_bonusPowerLevel"), 2);
  EconomyWorld again(store);
  // Nothing has read the level yet: the value was computed from the store at creation.
  EXPECT_EQ(again.attribute(A::greenDamage).currentLevel, 2);
  EXPECT_FLOAT_EQ(attributeValue(A::greenDamage), 2000.0f);
  EXPECT_EQ(attributeLevel(A::greenDamage), 2);
}

TEST(Attributes, ALevelOfZeroRereadsItsKey) {
  MemoryStore store;
  EconomyWorld w(store);
  Attribute& fridge = w.attribute(A::fridge);
  EXPECT_EQ(fridge.CurrentLevel(), 0);
  // Writes the store behind the attribute's back. CurrentLevel picks the 4 up because the level it
  // holds is still 0.
  store.setInt("fridgeLevel", 4);
  EXPECT_EQ(fridge.CurrentLevel(), 4);
}

TEST(Attributes, CrystalsHeldExactlyShowTheNoticeAndStillBuy) {
  MemoryStore store;
  EconomyWorld w(store);
  int notices = 0;
  Attribute::notEnoughNotice = [&] { ++notices; };
  // Exactly the price of level 0. The notice appears although the purchase goes through and leaves
  // 0; the next step costs 150 out of 1000 and stays silent.
  w.give(T::HardCurrency, 100.0f);
  Attribute& booster = w.attribute(A::permanentBoosterExp);
  booster.Upgrade();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(booster.CurrentLevel(), 1);
  EXPECT_EQ(w.wallet().Get(T::HardCurrency), 0.0f);
  w.give(T::HardCurrency, 1000.0f);
  booster.Upgrade();
  EXPECT_EQ(notices, 1) << "plenty of crystals: no notice";
  // The callback is static and captures the local counter by reference, so it must be cleared
  // before this test returns or a later purchase would call into a dead stack frame.
  Attribute::notEnoughNotice = nullptr;
}

// Raises each black market attribute to its cap on the current boat without touching the wallet.
// Attributes with a cap of 0 stay at level 0 and add nothing to either total.
void fillBlackMarket(EconomyWorld& w) {
  for (Attribute* a : w.attributes->blackMarketAttributes) {
    a->setCurrentLevel(a->maximumLevelUpgrade);
    a->RefreshValue();
  }
}

TEST(Attributes, TheEvolutionWaitsForEveryBlackMarketCap) {
  MemoryStore store;
  EconomyWorld w(store);
  w.give(T::Money, 1e6f);
  w.give(T::Caviar, 1000.0f);
  // Five attributes priced in Caviar alone have a cap of 10 on boat 0, which gives 5 * 10 = 50.
  EXPECT_EQ(w.attributes->GetTotalMaxLvl(), 50);
  Attribute& evolution = w.attribute(A::boatEvolutionLvl);
  fillBlackMarket(w);
  // A single missing level, 49 of 50, is enough to block the evolution. The wallet covers its
  // price of 50000 Money and 50 Caviar, so money is not the reason.
  w.attribute(A::fridge).setCurrentLevel(9);
  EXPECT_EQ(w.attributes->GetCurrentTotalLvl(), 49);
  EXPECT_FALSE(evolution.IsCanUpgrade());
  evolution.Upgrade();
  EXPECT_EQ(evolution.CurrentLevel(), 0);
  w.attribute(A::fridge).setCurrentLevel(10);
  EXPECT_TRUE(evolution.IsCanUpgrade());
}

TEST(Attributes, AnEvolutionRestartsTheBlackMarketWithTheNewBoatsCaps) {
  MemoryStore store;
  EconomyWorld w(store);
  w.give(T::Money, 50000.0f);
  w.give(T::Caviar, 50.0f);
  fillBlackMarket(w);
  // Read before the evolution, which resets the level and recomputes the value: 0.4 * 10^0.75,
  // about 2.25.
  const float turboAtCap = w.attribute(A::turboEngine).value;
  Attribute& evolution = w.attribute(A::boatEvolutionLvl);
  evolution.Upgrade();
  EXPECT_EQ(evolution.CurrentLevel(), 1);
  EXPECT_EQ(store.getInt("boat upgradeLevel"), 1);
  EXPECT_EQ(attributeLevel(A::boatEvolutionLvl), 1);
  EXPECT_EQ(w.wallet().Get(T::Money), 0.0f);
  EXPECT_EQ(w.wallet().Get(T::Caviar), 0.0f);
  for (Attribute* a : w.attributes->blackMarketAttributes) EXPECT_EQ(a->CurrentLevel(), 0) << a->saveName;
  EXPECT_FLOAT_EQ(w.attribute(A::turboEngine).value, turboAtCap) << "level 0 of boat 1 is level 10 of boat 0";
  EXPECT_EQ(w.attribute(A::hullArmor).maximumLevelUpgrade, 20);
  EXPECT_EQ(w.attribute(A::hullRegen).maximumLevelUpgrade, 0);
  EXPECT_EQ(w.attributes->GetTotalMaxLvl(), 140);
  EXPECT_EQ(w.attribute(A::storage).value, 50.0f) << "boat 1's storage starts at 50";
}

// The row text reads the value now and, in brackets, the next level's value, or "MAX" at the cap.
TEST(Attributes, TheRowTextShowsTheNextValueBelowTheCapAndMaxAtIt) {
  MemoryStore store;
  EconomyWorld w(store);
  struct Case {
    A id;
    int level;
    bool atCap;
  };
  for (const Case c :
       {Case{A::storage, 9, false}, Case{A::storage, 10, true}, Case{A::storage, 0, false},
        Case{A::greenDamage, 20, true}, Case{A::greenDamage, 19, false}, Case{A::hullArmor, 0, true}}) {
    Attribute& a = w.attribute(c.id);
    SCOPED_TRACE(a.saveName + " " + std::to_string(c.level));
    a.setCurrentLevel(c.level);
    a.RefreshValue();
    // Checks the case's own assumption first, because the expected text is built from atCap. For
    // hullArmor on boat 0 level 0 is already the cap, so even an attribute that was never bought
    // reads MAX.
    ASSERT_EQ(c.level >= a.maximumLevelUpgrade, c.atCap);
    const std::string text = a.GetDescriptionString();
    const std::string next = c.atCap
                                 ? std::string("(MAX)")
                                 : "(" + FloatExtension::Format(a.GetValue(c.level + 1)) + a.postfix + ")";
    EXPECT_TRUE(text.ends_with(next)) << text;
    EXPECT_NE(text.find(FloatExtension::Format(a.GetValue(c.level)) + a.postfix), std::string::npos) << text;
  }
}

// The evolution is bought once the black market is full, up to the last boat: on boat 4 (the cap of
// 4 reached) a full market and a full wallet buy nothing.
TEST(Attributes, TheEvolutionCanNoLongerBeBoughtOnTheLastBoat) {
  struct Case {
    int boat;
    bool buyable;
  };
  for (const Case c : {Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.boat);
    MemoryStore store;
    // Stored before the world is created, so that the attributes start with this boat's caps and
    // fillBlackMarket fills up to them.
    store.setInt("boat upgradeLevel", c.boat);
    EconomyWorld w(store);
    // More than the 25e9 Money and 90000 Caviar priced at level 4, so on the last boat only the
    // cap can refuse.
    w.give(T::Money, 1e11f);
    w.give(T::Caviar, 1e6f);
    fillBlackMarket(w);
    ASSERT_EQ(w.attributes->GetCurrentTotalLvl(), w.attributes->GetTotalMaxLvl());
    Attribute& evolution = w.attribute(A::boatEvolutionLvl);
    EXPECT_EQ(evolution.IsCanUpgrade(), c.buyable);
    evolution.Upgrade();
    EXPECT_EQ(evolution.CurrentLevel(), c.buyable ? c.boat + 1 : c.boat);
    EXPECT_EQ(w.wallet().Get(T::Money) < 1e11f, c.buyable) << "paid only for a real purchase";
  }
}

TEST(Attributes, TheCapsOfEveryBoat) {
  MemoryStore store;
  const int totals[] = {50, 140, 315, 550, 1100};
  for (int boat = 0; boat <= 4; ++boat) {
    // The store outlives the loop, but each pass builds a new world after writing the boat level,
    // so the caps are those computed at creation and not after a purchase.
    store.setInt("boat upgradeLevel", boat);
    EconomyWorld w(store);
    EXPECT_EQ(w.attributes->GetTotalMaxLvl(), totals[boat]) << "boat " << boat;
  }
}

}  // namespace
}  // namespace dh::game
