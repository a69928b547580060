// The reward offers' rules: the chest's draw, the boost timer and turns, the crystal buttons' saved
// cool-downs and the rating prompt's thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/random.hpp"
#include "game/offers/ads_bonuses.hpp"
#include "game/offers/chest_reward.hpp"
#include "game/offers/rewarded_hard_currency.hpp"
#include "game/rating/rate_us_system.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;

// Builds the inputs of a draw without a running game. A kind missing from perMinute earns 0, and
// leaving out needed means that no special fish is wanted.
ChestRewardInputs income(double playTime, int k, std::map<T, float> perMinute,
                         std::optional<T> needed = std::nullopt) {
  ChestRewardInputs in;
  in.playTime = playTime;
  in.k = k;
  // The map is captured by value, because the function is called after this one has returned and
  // its parameters are gone.
  in.income = [perMinute](T t) {
    const auto at = perMinute.find(t);
    return at == perMinute.end() ? 0.0f : at->second;
  };
  in.neededFish = [needed] { return needed; };
  return in;
}

TEST(ChestReward, AmountsByKindAndAcceptance) {
  // The rate of 0.35 is chosen for its tie: ten times it is 3.5, which shows how halves are
  // rounded.
  const std::map<T, float> rich{{T::Money, 100.0f}, {T::Caviar, 2.0f}, {T::MiniCaviar, 4.0f}, {T::SpecialFish2, 0.35f}};
  struct Case {
    AdType type;
    double playTime;
    int k;
    std::optional<T> needed;
    std::optional<Cost> expected;
  };
  // An empty expected value means that this kind can't be given now, so a draw has to try again.
  // The times come in pairs around the limits: 3600 and 3601, 1200 and 1201.
  const Case cases[] = {
      {AdType::money, 100.0, 1, {}, Cost{T::Money, 300.0f}},
      {AdType::money, 3600.0, 1, {}, Cost{T::Money, 300.0f}},   // 3600 s is not past an hour
      {AdType::money, 3601.0, 2, {}, Cost{T::Money, 1000.0f}},  // 10 x the estimate
      {AdType::caviar, 1200.0, 1, {}, std::nullopt},            // not before 20 minutes
      {AdType::caviar, 1201.0, 1, {}, Cost{T::Caviar, 15.0f}},  // (2 + 0.125 x 4) x 6
      {AdType::caviar, 1201.0, 2, {}, Cost{T::Caviar, 30.0f}},
      {AdType::specialFish, 10.0, 1, std::nullopt, std::nullopt},
      {AdType::specialFish, 10.0, 1, T::SpecialFish2, Cost{T::SpecialFish2, 4.0f}},  // near(3.5) = 4
      {AdType::specialFish, 10.0, 1, T::SpecialFish5, std::nullopt},                 // nothing to give
  };
  for (const Case& c : cases) {
    const std::optional<ChestReward> r = tryChestReward(c.type, income(c.playTime, c.k, rich, c.needed));
    // Stops the test on a mismatch, because the comparison below reads c.expected and that is
    // undefined when it is empty.
    ASSERT_EQ(r.has_value(), c.expected.has_value()) << static_cast<int>(c.type) << " at " << c.playTime;
    if (r) {
      EXPECT_EQ(r->cost, *c.expected) << static_cast<int>(c.type) << " at " << c.playTime;
      EXPECT_EQ(r->type, c.type);
    }
  }
}

// A half goes to the even neighbour: 2.5 down to 2, but 3.5 up to 4. The last case gives zero, and
// the comparison takes both signs of zero as equal.
TEST(ChestReward, HalvesRoundToEven) {
  EXPECT_EQ(nearEven(2.5f), 2.0f);
  EXPECT_EQ(nearEven(3.5f), 4.0f);
  EXPECT_EQ(nearEven(2.4f), 2.0f);
  EXPECT_EQ(nearEven(-0.5f), -0.0f);
}

TEST(ChestReward, NoCaviarBeforeTwentyMinutesWhateverTheDraw) {
  Random random(7);
  // One second short of 20 minutes, with a caviar income five times that of money, so the time
  // limit alone keeps caviar out. SpecialFish1 is needed but has no income.
  const auto in = income(1199.0, 1, {{T::Money, 10.0f}, {T::Caviar, 50.0f}}, T::SpecialFish1);
  int fish = 0;
  // The fixed seed repeats the same draws on each run, and 300 of them give the unwanted kinds
  // ample chance to turn up.
  for (int i = 0; i < 300; ++i) {
    const ChestReward r = drawChestReward(random, in);
    EXPECT_NE(r.type, AdType::caviar);
    fish += r.type == AdType::specialFish ? 1 : 0;
  }
  EXPECT_EQ(fish, 0) << "a special fish without income gives nothing and is drawn again";
}

// Entries of the same kind are not added up: money gives 3, not 1 + 3. A kind that isn't in the
// list gives 0.
TEST(ChestReward, GetResTakesTheLastEntry) {
  const Cost costs[] = {{T::Money, 1.0f}, {T::Caviar, 2.0f}, {T::Money, 3.0f}};
  EXPECT_EQ(GetRes(costs, T::Money), 3.0f);
  EXPECT_EQ(GetRes(costs, T::Caviar), 2.0f);
  EXPECT_EQ(GetRes(costs, T::KeyMoney), 0.0f);
}

// Money and caviar have keys of their own. The other kinds tried here share the special fish key,
// MiniCaviar among them.
TEST(ChestReward, KeysByRewardKind) {
  EXPECT_EQ(keyTypeFor(T::Money), T::KeyMoney);
  EXPECT_EQ(keyTypeFor(T::Caviar), T::KeyCaviar);
  EXPECT_EQ(keyTypeFor(T::SpecialFish3), T::KeySpecialFish);
  EXPECT_EQ(keyTypeFor(T::MiniCaviar), T::KeySpecialFish);
}

TEST(AdsBoost, TimerText) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Fractions are cut, not rounded, so 59.99 stays at 00:59. Minutes start again after an hour:
  // 3725 s is 62 min 5 s and shows 02:05. A negative time shows as zero.
  for (const Case& c : {Case{125.7f, "02:05"}, Case{180.0f, "03:00"}, Case{59.99f, "00:59"}, Case{0.0f, "00:00"},
                        Case{3725.0f, "02:05"}, Case{-3.0f, "00:00"}})
    EXPECT_EQ(boostTimerText(c.seconds), c.text) << c.seconds;
}

TEST(AdsBoost, RunsForItsDurationThenEndsOnce) {
  AdsBonus b;
  b.duration = 180.0f;
  int starts = 0, ends = 0;
  b.OnStart.push_back([&] { ++starts; });
  b.OnEnd.push_back([&] { ++ends; });
  b.Activate();
  EXPECT_TRUE(b.bActive);
  b.Update(179.0f);
  EXPECT_TRUE(b.bActive);
  EXPECT_EQ(ends, 0);
  // 179 + 1 reaches the duration exactly, and that already ends the boost; it need not be
  // exceeded.
  b.Update(1.0f);
  EXPECT_FALSE(b.bActive);
  EXPECT_EQ(b.remainingTime, 0.0f);
  // An update after the end must do nothing, or the listeners would take the boost's effect away
  // twice.
  b.Update(1.0f);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
}

TEST(AdsBoost, ShownTexts) {
  AdsBonus b;
  b.value = 50.0f;
  b.postfix = "%";
  b.description = "Increases the amount of resources in the loot by ";
  EXPECT_EQ(b.ToString(), "50%");
  EXPECT_EQ(b.GetDescriptionString(),
            "<color=#FFFFFF>Increases the amount of resources in the loot by </color><color=#00FF00>50%</color>"
            "<color=#FFFFFF> on </color><color=#00FF00>3 min");
}

TEST(CrystalOffer, CooldownText) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // Two units are shown. From an hour on, the seconds are dropped, so 8100 s is 2h15m. Whole days
  // are left out as well: 90000 s is 25 hours and shows 1h0m.
  for (const Case& c : {Case{45, "45s"}, Case{0, "0s"}, Case{59, "59s"}, Case{60, "1m0s"}, Case{330, "5m30s"},
                        Case{3599, "59m59s"}, Case{3600, "1h0m"}, Case{8100, "2h15m"}, Case{90000, "1h0m"}})
    EXPECT_EQ(cooldownText(c.seconds), c.text) << c.seconds;
}

// The functions under test find their store through setStore, not through a parameter. Each test
// gets a new, empty one, and the pointer is cleared before that store is destroyed.
struct SavedUnlock : ::testing::Test {
  MemoryStore memory;
  void SetUp() override { setStore(&memory); }
  void TearDown() override { setStore(nullptr); }
};

TEST_F(SavedUnlock, AGoodTimeIsKept) {
  const std::int64_t now = 1'700'000'000;
  EXPECT_EQ(readUnlockTime("crystals1", 3600, now), 0) << "absent: unlocked";
  // The time is saved as a 32-bit number; now + 3600 is 1,700,003,600 and still fits.
  memory.setInt("crystals1", static_cast<std::int32_t>(now + 3600));
  EXPECT_EQ(readUnlockTime("crystals1", 3600, now), now + 3600) << "a full cool-down ahead is right";
  // A time already past comes back as it was saved, not as 0, and isn't treated as bad.
  memory.setInt("crystals1", static_cast<std::int32_t>(now - 50));
  EXPECT_EQ(readUnlockTime("crystals1", 3600, now), now - 50);
  EXPECT_FALSE(memory.hasKey("crystals1.bad"));
}

TEST_F(SavedUnlock, ATimeTooFarAheadOrNotANumberUnlocksAndIsKeptAside) {
  const std::int64_t now = 1'700'000'000;
  struct Case {
    StoreValue saved;
  };
  // One second more than a full cool-down, then two values of the wrong type. Any of them could
  // otherwise lock the offer for too long or be misread.
  const Case cases[] = {{static_cast<std::int32_t>(now + 3601)}, {std::string("soon")}, {2.5f}};
  for (const Case& c : cases) {
    memory.setValue("crystals1", c.saved);
    // The copy made for the previous case is removed, so that each case has to make its own.
    memory.deleteKey("crystals1.bad");
    log::Capture capture;
    EXPECT_EQ(readUnlockTime("crystals1", 3600, now), 0);
    EXPECT_EQ(capture.count(log::Level::error), 1u);
    EXPECT_TRUE(capture.contains(log::Level::error, "crystals1"));
    ASSERT_TRUE(memory.value("crystals1.bad").has_value());
    EXPECT_EQ(*memory.value("crystals1.bad"), c.saved);
    // The bad value is replaced by 0, so the next read finds a good one and logs nothing. The
    // default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(memory.getInt("crystals1", -1), 0) << "read once, logged once";
  }
}

TEST_F(SavedUnlock, UsesLeftOutsideTheCycleAreReset) {
  EXPECT_EQ(readUsesLeft("crystals1", 3), 3);
  memory.setInt("crystals1currentCount", 2);
  EXPECT_EQ(readUsesLeft("crystals1", 3), 2);
  // One above the cycle, one below zero and one that isn't a number. Each gives a full cycle of 3,
  // and the value found is kept under the .bad key.
  for (const StoreValue& bad : {StoreValue{std::int32_t{4}}, StoreValue{std::int32_t{-1}}, StoreValue{std::string("x")}}) {
    memory.setValue("crystals1currentCount", bad);
    EXPECT_EQ(readUsesLeft("crystals1", 3), 3);
    EXPECT_EQ(*memory.value("crystals1currentCount.bad"), bad);
  }
}

// The list is changed in place: thresholds up to the given minutes are removed together and bring
// one prompt, so 25 takes out 5 and 20. Reaching a threshold exactly counts, as 5 shows, and an
// empty list brings no prompt.
TEST(RatingPrompt, ThresholdsReachedAreTakenWithTheEarlierOnes) {
  struct Case {
    std::vector<int> before;
    int minutes;
    bool shown;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{5, 20, 60}, 25, true, {60}},
      {{5, 20, 60}, 4, false, {5, 20, 60}},
      {{5, 20, 60}, 5, true, {20, 60}},
      {{5, 20, 60}, 61, true, {}},
      {{}, 100, false, {}},
  };
  for (const Case& c : cases) {
    // Works on a copy, because the call changes the list and the table is constant.
    std::vector<int> t = c.before;
    EXPECT_EQ(takeReachedThreshold(t, c.minutes), c.shown) << c.minutes;
    EXPECT_EQ(t, c.after) << c.minutes;
  }
}

TEST(RatingPrompt, OnlyHttpsAddressesAreOpened) {
  EXPECT_TRUE(isStorePageAddress("https://example.com/deephaul"));
  for (const char* bad : {"", "http://example.com", "https://", "https:///x", "file:///etc/passwd",
                          "https://exa mple.com", "javascript:alert(1)", "HTTPS://example.com"})
    EXPECT_FALSE(isStorePageAddress(bad)) << bad;
}

}  // namespace
}  // namespace dh::game
