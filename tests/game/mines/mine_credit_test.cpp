// Crediting a mine: to its capacity while the game is closed, nothing for a clock set back, and a
// damaged store mended with the original kept aside.
#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <limits>

#include "engine/core/key_value_store.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/number_text.hpp"
#include "game/economy/attribute.hpp"
#include "game/state/date_time_extensions.hpp"
#include "game/state/player_prefs_extension.hpp"
#include "mines_fixture.hpp"

namespace dh::game {
namespace {

using testing::ClockPinned;
using testing::MinesWorld;

// Drives the crediting of one mine by hand, with a pinned clock and a store in memory, so that
// elapsed time is exact. A crediting takes the time since the last one, adds the income for it up
// to the capacity, and saves both the amount and the moment. Restarts build a new world on the
// same store, so whatever survives them must have come from its keys. The later tests write those
// keys first and then make the mine, to see how loading mends them. Clock and culture are shared
// by the process, so they are set back afterwards.
double nowSeconds() {
  return DateTimeExtensions::TotalSeconds(Clock::device().utcNow());
}

// The store and the clock are declared before the world and so outlive it, as the world is built
// on a reference to the store.
struct MineCredit : ::testing::Test {
  MemoryStore store;
  ClockPinned clock;
  std::unique_ptr<MinesWorld> sea;

  // A common-table mine at level 1: 10 a minute, capacity 40.
  void SetUp() override {
    // The two literals join into the key "QuarryincomeLevel". The levels must be in the store
    // before addMine, which makes the attributes that read them.
    store.setInt("Quarryincome" "Level", 1);
    store.setInt("Quarrycapacity" "Level", 1);
    sea = std::make_unique<MinesWorld>(store);
    mine = sea->addMine("Quarry", glm::vec3(0.0f));
  }
  // Looked up anew on every call, because a reference kept across restart() would point into the
  // destroyed world.
  MineComponent& m() { return sea->mine(mine); }
  void credit() { MineUpdateSystem::credit(m(), nowSeconds(), m().income->value); }
  // A restart: the world is made again on the same store.
  void restart() {
    // The old world must go first: assigning the new one directly would build it while the old one
    // still lived on the same store.
    sea.reset();
    sea = std::make_unique<MinesWorld>(store);
    // The old entity belonged to the old world, so the handle has to be replaced as well.
    mine = sea->addMine("Quarry", glm::vec3(0.0f));
  }
  ecs::Entity mine;
};

TEST_F(MineCredit, TwoHoursClosedAtTenAMinuteFillTheCapacityNotMore) {
  credit();  // the first update only notes the time
  EXPECT_EQ(m().currentValue(), 0.0f);
  restart();
  // Two hours at 10 a minute would be 1200, which the capacity cuts to 40.
  Clock::device().advance(2 * 3600);
  credit();
  EXPECT_EQ(m().currentValue(), 40.0f);
  // The fallback of -1 can't be mistaken for a credited amount, so a missing key fails the test.
  EXPECT_EQ(store.getFloat("QuarrycurrentValue", -1.0f), 40.0f) << "stored at once";
}

TEST_F(MineCredit, TheLastCreditingIsSavedAsTheTimesTextInThePlayersCultureAndReadsBack) {
  // The crediting formats the time into a buffer of its own: the saved text must stay the one
  // every other saved double has, in the culture the player's device uses.
  for (const char* culture : {"de-DE", "en-US"}) {
    // German writes the decimal mark as a comma and English as a point, so the two saved texts
    // differ.
    Culture::setCurrent(culture);
    // A fraction of a second, about 0.83, gives the time decimals; a whole number would have no
    // decimal mark to test.
    Clock::device().advance(50.0 / 60.0);
    credit();
    const double now = nowSeconds();
    EXPECT_EQ(store.getString("Quarrylast", ""), formatRoundTrip(now, Culture::current())) << culture;
    restart();
    EXPECT_DOUBLE_EQ(m().last(), now) << culture;
  }
  // Later tests in the same process would otherwise format their numbers in the last culture set
  // here.
  Culture::resetCurrent();
}

// A player who changes the device's language between two sessions: the time saved in the other
// culture's form still reads back, and nothing is put aside.
TEST_F(MineCredit, ALastCreditingSavedInAnotherCultureReadsBack) {
  // Both directions are needed, since a reader could accept the comma and still fail on the point,
  // or the reverse.
  for (const auto& [saved, read] : {std::pair{"de-DE", "en-US"}, std::pair{"en-US", "de-DE"}}) {
    Culture::setCurrent(saved);
    Clock::device().advance(50.0 / 60.0 + 0.125);
    credit();
    const double now = nowSeconds();
    Culture::setCurrent(read);
    restart();
    EXPECT_DOUBLE_EQ(m().last(), now) << saved << " read as " << read;
    // The ".bad" key appears when a value had to be mended, so its absence shows that the text was
    // understood as it stood.
    EXPECT_FALSE(store.hasKey("Quarrylast.bad")) << saved << " read as " << read;
  }
  Culture::resetCurrent();
}

TEST_F(MineCredit, CreditsByTheMinuteOrByTheHour) {
  credit();
  // 90 seconds at 10 a minute are 15.
  Clock::device().advance(90);
  credit();
  EXPECT_FLOAT_EQ(m().currentValue(), 15.0f);
  // The same income of 10 now counts for an hour, so the next 3600 seconds add 10, not 600.
  m().inHours = true;
  Clock::device().advance(3600);
  credit();
  EXPECT_FLOAT_EQ(m().currentValue(), 25.0f);
}

TEST_F(MineCredit, AFullMineKeepsItsLastMovingSoTimeSpentFullIsLost) {
  credit();
  // The mine is full after 4 minutes, yet the whole hour counts as used. Had the last moment
  // stopped where the mine became full, the other 56 minutes would refill it right after
  // collecting.
  Clock::device().advance(3600);
  credit();
  ASSERT_EQ(m().currentValue(), 40.0f);
  EXPECT_DOUBLE_EQ(m().last(), nowSeconds());
  m().setCurrentValue(0.0f);  // collected
  Clock::device().advance(60);
  credit();
  EXPECT_FLOAT_EQ(m().currentValue(), 10.0f) << "only the minute since the last crediting";
}

TEST_F(MineCredit, TheClockMovedForwardThreeHoursFillsToCapacity) {
  credit();
  Clock::device().advance(3 * 3600);
  credit();
  EXPECT_EQ(m().currentValue(), 40.0f);
}

TEST_F(MineCredit, TheClockSetBackADayLosesNothingAndCreditsNothing) {
  credit();
  Clock::device().advance(120);
  credit();
  ASSERT_FLOAT_EQ(m().currentValue(), 20.0f);
  const double latest = m().last();
  // The clock is now a day before the last crediting. Taken as it is, the difference would remove
  // 14400 from the mine.
  Clock::device().advance(-86400);
  credit();
  EXPECT_FLOAT_EQ(m().currentValue(), 20.0f) << "nothing taken";
  EXPECT_DOUBLE_EQ(m().last(), latest) << "the latest moment seen is kept";
  // Forward again to where it was: that time was credited already.
  Clock::device().advance(86400);
  // The clock equals the kept moment again, so no time has passed. If the last moment had followed
  // the clock back, this call would pay for the whole day a second time.
  credit();
  EXPECT_FLOAT_EQ(m().currentValue(), 20.0f);
  Clock::device().advance(60);
  credit();
  EXPECT_FLOAT_EQ(m().currentValue(), 30.0f);
}

TEST_F(MineCredit, TheYear9999FillsToCapacityAndBackCreditsNothingUntilPassedAgain) {
  credit();
  const DateTime start = Clock::device().utcNow();
  // This moment lies 799 seconds before the end of the year 9999, near the latest date a DateTime
  // of this kind usually holds.
  Clock::device().setUtcNow(DateTime::fromUnixSeconds(253402300000.0, DateTimeKind::utc));
  credit();
  EXPECT_EQ(m().currentValue(), 40.0f);
  m().setCurrentValue(0.0f);  // collected in the far future
  Clock::device().setUtcNow(start);
  // Three hours really pass, but the clock is still far behind the saved moment, so each crediting
  // adds nothing.
  for (int i = 0; i < 3; ++i) {
    Clock::device().advance(3600);
    credit();
  }
  EXPECT_EQ(m().currentValue(), 0.0f) << "nothing until the clock passes the year 9999 again";
  restart();
  Clock::device().advance(3600);
  credit();
  EXPECT_EQ(m().currentValue(), 0.0f) << "the far moment is saved, so a restart credits nothing either";
}

// One row of the mending test: what the store holds before the mine is made, and what the mine
// must show after loading. The valid range is 0 to 40, the capacity at level 1.
struct DamagedStore {
  const char* what;
  float stored;
  float expected;
};

TEST(MineStore, ADamagedStoreIsMendedOnceAndTheOriginalKeptAside) {
  for (const DamagedStore& c : {DamagedStore{"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                DamagedStore{"infinite", std::numeric_limits<float>::infinity(), 0.0f},
                                DamagedStore{"negative", -25.0f, 0.0f},
                                DamagedStore{"above the capacity", 1e9f, 40.0f},
                                DamagedStore{"in range", 33.0f, 33.0f}}) {
    SCOPED_TRACE(c.what);
    MemoryStore store;
    ClockPinned clock;
    store.setInt("QuarryincomeLevel", 1);
    store.setInt("QuarrycapacityLevel", 1);
    store.setFloat("QuarrycurrentValue", c.stored);
    MinesWorld sea(store);
    MineComponent& mine = sea.mine(sea.addMine("Quarry", glm::vec3(0.0f)));
    EXPECT_EQ(mine.currentValue(), c.expected);
    // NaN differs from every number, so this comparison also counts the NaN row as mended; the row
    // of 33 is the one left untouched.
    const bool mended = c.expected != c.stored;
    EXPECT_EQ(store.hasKey("QuarrycurrentValue.bad"), mended);
    if (mended) {
      EXPECT_EQ(store.getFloat("QuarrycurrentValue", -1.0f), c.expected) << "the mended value is stored";
      const float aside = store.getFloat("QuarrycurrentValue.bad", 0.0f);
      // NaN is not equal even to itself, so that row needs isnan where the others compare
      // directly.
      EXPECT_TRUE(std::isnan(c.stored) ? std::isnan(aside) : aside == c.stored);
    }
  }
}

TEST(MineStore, ATextWhereTheStoreBelongsReadsAsEmpty) {
  MemoryStore store;
  ClockPinned clock;
  // A text under a key that is read as a number: the mine starts empty, and the copy kept aside is
  // still the text.
  store.setString("QuarrycurrentValue", "lots");
  MinesWorld sea(store);
  MineComponent& mine = sea.mine(sea.addMine("Quarry", glm::vec3(0.0f)));
  EXPECT_EQ(mine.currentValue(), 0.0f);
  EXPECT_EQ(store.getString("QuarrycurrentValue.bad", ""), "lots");
}

TEST(MineStore, TheLevelsAndTheStoreComeBackAfterARestart) {
  MemoryStore store;
  ClockPinned clock;
  {
    MinesWorld sea(store);
    MineComponent& mine = sea.mine(sea.addMine("MineGold2", glm::vec3(0.0f)));
    sea.economy.give(Currency::Type::Money, 1000.0f);
    mine.income->Upgrade();
    mine.capacity->Upgrade();
    // 12.5 fits the capacity of 40 at level 1 but not the 10 of level 0. It comes back whole only
    // if the capacity level is restored before the stored amount is limited.
    mine.setCurrentValue(12.5f);
    EXPECT_EQ(sea.economy.wallet().Get(Currency::Type::Money), 960.0f) << "20 for each first step";
  }
  MinesWorld sea(store);
  MineComponent& mine = sea.mine(sea.addMine("MineGold2", glm::vec3(0.0f)));
  EXPECT_EQ(mine.income->CurrentLevel(), 1);
  EXPECT_EQ(mine.income->value, 10.0f);
  EXPECT_EQ(mine.capacity->value, 40.0f);
  EXPECT_EQ(mine.currentValue(), 12.5f);
  EXPECT_TRUE(store.hasKey("MineGold2incomeLevel"));
  EXPECT_TRUE(store.hasKey("MineGold2capacityLevel"));
}

TEST(MineStore, AtTheLastTableLevelThePriceIsZeroAndNoUpgradeIsPossible) {
  MemoryStore store;
  ClockPinned clock;
  store.setInt("MineGold2incomeLevel", 10);
  MinesWorld sea(store);
  MineComponent& mine = sea.mine(sea.addMine("MineGold2", glm::vec3(0.0f)));
  // Plenty of money, so a refusal can only come from the level cap. The price of 0 would be
  // affordable to anyone.
  sea.economy.give(Currency::Type::Money, 1e9f);
  EXPECT_EQ(mine.income->GetCost(10)[Currency::Type::Money], 0.0f);
  EXPECT_FALSE(mine.income->IsCanUpgrade());
  mine.income->Upgrade();
  EXPECT_EQ(mine.income->CurrentLevel(), 10);
  EXPECT_EQ(sea.economy.wallet().Get(Currency::Type::Money), 1e9f);
}

TEST(MineStore, MetalMineIncomeUpgradesDrawTheBalanceCurves) {
  MemoryStore store;
  ClockPinned clock;
  MinesWorld sea(store);
  MineComponent& bronze = sea.mine(sea.addMine("MineBronzeMetall", glm::vec3(0.0f), Currency::Type::Metall1));
  MineComponent& table = sea.mine(sea.addMine("MineGold2", glm::vec3(5.0f)));
  sea.economy.give(Currency::Type::Money, 1000.0f);
  // The wallet holds Money and no Metall1, so this upgrade works only because the first bronze
  // step costs 0.
  bronze.income->Upgrade();  // free
  table.income->Upgrade();
  // Asserted, because the next lines read the first point of each curve; that point is drawn after
  // the upgrade, at level 1.
  ASSERT_EQ(bronze.levelGraph.size(), 1u);
  EXPECT_EQ(bronze.levelGraph[0].y, 1.0f);
  EXPECT_EQ(bronze.incomeGraph[0].y, bronze.income->value);
  EXPECT_TRUE(table.levelGraph.empty()) << "table mines draw no curves";
}

}  // namespace
}  // namespace dh::game
