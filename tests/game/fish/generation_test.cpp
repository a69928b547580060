/*
 * Checks the stats a FishProvider generates from level, movement class, size class, season and
 * plate factors against numbers worked out by hand. The level gives a health H, and H divided by a
 * term that grows with the level gives the base value V, from which money, experience, size and
 * damage follow. Money is rounded down after its factors, while health is rounded to the nearest
 * whole number. The generate() helper uses a fresh provider for each call, so cases share no
 * state. The last test covers the countdown of TimerAction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/fish/fish_provider.hpp"

namespace dh::game {
namespace {

using C = FishMomementClasses;
using Size = FishProvider::FishSizeClasses;
using T = Currency::Type;

// The defaults are neutral: normal size, summer, no caviar and plate factors of 1, so a test names
// only what it varies.
FishComponent generate(int level, C cls, Size size = Size::normal, FishSeason season = FishSeason::summer,
                       int caviar = 0, float moneyKoef = 1.0f, float hpKoef = 1.0f) {
  FishProvider p;
  p.FishLvl = level;
  p.component.FishClass = cls;
  p.component.season = season;
  p.fishSizeClass = size;
  p.countCaviar = caviar;
  p.plateMoneyKoef = moneyKoef;
  p.plateHPKoef = hpKoef;
  // Generate() reads the fields set above and writes its results into the same component, so it
  // has to come last.
  p.Generate();
  return p.component;
}

// H is 39.2 here, so V = nearest(39.2 / (1^1.15 + 9)) = nearest(3.92) = 4.
TEST(FishGeneration, LevelOneNormalSlowMatchesTheWorkedExample) {
  const FishComponent f = generate(1, C::normalSlow);
  EXPECT_EQ(f.health, 39.0f);
  EXPECT_EQ(f.exp, 2.0f);
  EXPECT_EQ(f.size, 2);
  EXPECT_EQ(f.cost, (std::vector<Cost>{{T::Money, 4}}));
  EXPECT_EQ(f.baseCost, f.cost);
  EXPECT_EQ(f.minTimeCatching, 0.4f);
  EXPECT_EQ(f.behaviorType, FishBehaviorType::normal);
  EXPECT_EQ(f.normalState, (FishMovementConfig{7, 7}));
}

// At level 0 the divisor is 0 + 9, so V = nearest(20 / 9) = 2.
TEST(FishGeneration, LevelZero) {
  const FishComponent f = generate(0, C::normalSlow);
  EXPECT_EQ(f.health, 20.0f);
  EXPECT_EQ(f.cost, (std::vector<Cost>{{T::Money, 2}}));
  EXPECT_EQ(f.size, 1);
  EXPECT_EQ(f.exp, 2.0f);
}

struct ClassCase {
  C cls;
  FishBehaviorType behavior;
  // Each pair is speed, then acceleration. Classes without an active state expect zeros there and
  // in both cooldowns.
  FishMovementConfig normal, active;
  float activeCooldown, calmCooldown, detection;
};

TEST(FishGeneration, MovementClassesSetTheirBehaviour) {
  const std::vector<ClassCase> cases = {
      {C::normalFast, FishBehaviorType::normal, {12, 20}, {0, 0}, 0, 0, 0},
      {C::escaperSlow, FishBehaviorType::escaper, {10, 10}, {10, 10}, 1, 0, 0},
      {C::escaperFast, FishBehaviorType::escaper, {10, 10}, {2 * 5 + 15, 10}, 1, 0, 0},
      {C::attackerSlow, FishBehaviorType::attacker, {6, 6}, {16, 6}, 1, 3, 25},
      {C::attackerFast, FishBehaviorType::attacker, {6, 6}, {25, 10}, 1, 3, 40},
      {C::easyFish, FishBehaviorType::escaper, {8, 4}, {0.1f, 10}, 1, 0, 0},
      {C::attackerAcceleration, FishBehaviorType::normal, {7, 7}, {0, 0}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The level has to stay 5: the expected active speed of escaperFast is written as 2 * 5 + 15,
    // where the 5 is this level.
    const FishComponent f = generate(5, c.cls);
    EXPECT_EQ(f.behaviorType, c.behavior) << fishMomementClassName(c.cls);
    EXPECT_EQ(f.normalState, c.normal) << fishMomementClassName(c.cls);
    EXPECT_EQ(f.activeState, c.active) << fishMomementClassName(c.cls);
    EXPECT_EQ(f.activeStateTimer.cooldown, c.activeCooldown) << fishMomementClassName(c.cls);
    EXPECT_EQ(f.calmTimer.cooldown, c.calmCooldown) << fishMomementClassName(c.cls);
    EXPECT_EQ(f.detectionRadius, c.detection) << fishMomementClassName(c.cls);
  }
}

TEST(FishGeneration, AttackersDamageGrowsWithValue) {
  // Level 0: V = 2, nearest(2^0.3 = 1.23) = 1.
  EXPECT_EQ(generate(0, C::attackerSlow).damage, 1.0f);
  // The fast attacker does twice the rounded damage of the slow one: 2 x 1.
  EXPECT_EQ(generate(0, C::attackerFast).damage, 2.0f);
  FishProvider keeps;
  keeps.component.damage = 9;
  keeps.Generate();
  EXPECT_EQ(keeps.component.damage, 9.0f) << "a class without damage keeps the template's";
}

// normalSlow has a money factor of 1, so its entry shows V itself, the number from which the
// normalFast amounts are derived.
TEST(FishGeneration, MoneyFactorOfNormalFastChangesAfterLevelTen) {
  // V at level 10 = nearest(20 x 1.4^10 x 1.4^4 / (10^1.15 + 9)) = nearest(96.1) = 96; at 11 it is 126.
  EXPECT_EQ(generate(10, C::normalSlow).cost[0].value, 96.0f);
  EXPECT_EQ(generate(10, C::normalFast).cost[0].value, 105.0f);  // floor(96 x 1.1)
  EXPECT_EQ(generate(11, C::normalSlow).cost[0].value, 126.0f);
  EXPECT_EQ(generate(11, C::normalFast).cost[0].value, 214.0f);  // floor(126 x 1.7)
}

// The fields up to hpKoef are passed to generate(); those from health on are the expected results.
// The table fills them by position, so their order matters.
struct LevelCase {
  int level;
  C cls;
  Size size;
  FishSeason season;
  int caviar;
  float moneyKoef, hpKoef;
  float health;
  std::vector<Cost> cost;
  float exp;
  // The expected size number; the underscore keeps it apart from the size class above.
  int size_;
  float damage;
};

TEST(FishGeneration, OtherLevelsWorkedOutByHand) {
  const auto summer = FishSeason::summer;
  const auto winter = FishSeason::winter;
  const std::vector<LevelCase> cases = {
      // H = 413.2, V = nearest(413.2 / 15.36) = 27: exp nearest(7.22), size nearest(3.74), damage
      // nearest(2.69).
      {5, C::attackerSlow, Size::normal, summer, 0, 1, 1, 413, {{T::Money, 40}}, 7, 4, 3},
      {17, C::attackerFast, Size::normal, summer, 0, 1, 1, 23427, {{T::Money, 1672}}, 50, 13, 14},
      {17, C::escaperFast, Size::big, summer, 0, 1, 1, 25770, {{T::Money, 2341}}, 50, 2, 0},
      {30, C::escaperSlow, Size::small, summer, 0, 1, 1, 929722, {{T::Money, 18762}}, 500, 12, 0},
      {11, C::normalFast, Size::small, summer, 0, 1, 1, 1556, {{T::Money, 74}}, 18, 1, 0},
      // Level 31 is the first whose snowflakes are above 0: floor(1.55^0 x 1.4).
      {31,
       C::normalSlow,
       Size::normal,
       winter,
       2,
       1,
       1,
       2603221,
       {{T::Money, 128262}, {T::Caviar, 2}, {T::SnowFlake, 1}},
       3005,
       71,
       0},
      {40,
       C::easyFish,
       Size::normal,
       winter,
       0,
       1.3f,
       0.7f,
       37649680,
       {{T::Money, 2670041}, {T::SnowFlake, 72}},
       15860,
       216,
       0},
  };
  for (const auto& c : cases) {
    const FishComponent f = generate(c.level, c.cls, c.size, c.season, c.caviar, c.moneyKoef, c.hpKoef);
    const std::string name = std::to_string(c.level) + " " + std::string(fishMomementClassName(c.cls));
    EXPECT_EQ(f.health, c.health) << name;
    // Compares whole lists, so the order Money, Caviar, SnowFlake is checked along with the
    // amounts.
    EXPECT_EQ(f.cost, c.cost) << name;
    EXPECT_EQ(f.baseCost, c.cost) << name;
    EXPECT_EQ(f.exp, c.exp) << name;
    EXPECT_EQ(f.size, c.size_) << name;
    EXPECT_EQ(f.damage, c.damage) << name;
  }
}

// escaperFast is used because it has a money factor of its own, which makes it visible that a big
// fish replaces that factor instead of multiplying by it.
TEST(FishGeneration, SizeClasses) {
  for (int level : {0, 3, 8, 15, 25}) {
    const FishComponent normal = generate(level, C::escaperFast);
    const FishComponent big = generate(level, C::escaperFast, Size::big);
    const FishComponent small = generate(level, C::escaperFast, Size::small);
    EXPECT_LE(big.size, normal.size) << level;
    EXPECT_LE(small.size, normal.size) << level;
    // The big fish's factor is 3.5 whatever its class (escaperFast's own is 2.4).
    EXPECT_EQ(big.cost[0].value, generate(level, C::normalSlow, Size::big).cost[0].value) << level;
    EXPECT_GE(big.health, normal.health) << level;
    EXPECT_LE(small.health, normal.health) << level;
  }
  EXPECT_EQ(generate(1, C::normalSlow, Size::big).cost[0].value, 14.0f);   // floor(4 x 3.5)
  EXPECT_EQ(generate(1, C::normalSlow, Size::small).cost[0].value, 1.0f);  // floor(4 x 0.35)
  EXPECT_EQ(generate(1, C::normalSlow, Size::big).health, 43.0f);          // nearest(39.2 x 1.1)
}

// Winter also triples the money: 4 x 3 = 12. The experience is 2 x 5 = 10. A snowflake entry is
// present even when its amount is 0, unlike caviar, which is listed only when there is some.
TEST(FishGeneration, WinterFishGetSnowflakesAndFiveTimesTheExperience) {
  const FishComponent f = generate(1, C::normalSlow, Size::normal, FishSeason::winter, 3);
  EXPECT_EQ(f.cost, (std::vector<Cost>{{T::Money, 12}, {T::Caviar, 3}, {T::SnowFlake, 0}}));
  EXPECT_EQ(f.exp, 10.0f);
  // floor(1.55^(40 - 31) x 1.4) = floor(72.3)
  EXPECT_EQ(generate(40, C::normalSlow, Size::normal, FishSeason::winter).cost.back(),
            (Cost{T::SnowFlake, 72}));
}

TEST(FishGeneration, NoCaviarEntryWithoutCaviar) {
  // The loop's range refers to a member of a temporary, which keeps the whole returned component
  // alive until the loop ends.
  for (const Cost& c : generate(4, C::normalSlow).cost) EXPECT_NE(c.type, T::Caviar);
}

// Money is 4 x 2.5 = 10 although the health is halved, so V comes from the health before the plate
// factor; the halved health would give nearest(1.96) = 2 and only 5.
TEST(FishGeneration, PlateFactors) {
  const FishComponent f = generate(1, C::normalSlow, Size::normal, FishSeason::summer, 0, 2.5f, 0.5f);
  EXPECT_EQ(f.cost[0].value, 10.0f);
  EXPECT_EQ(f.health, 20.0f);  // nearest(19.6)
}

TEST(FishGeneration, HighLevelHealthDoesNotWrap) {
  const FishComponent f = generate(60, C::normalSlow);
  // The bound is the largest 32-bit signed integer. With the formula used for level 10, the health
  // here is about 4.5e10, so passing it through such an integer would lose it.
  EXPECT_GT(f.health, 2147483647.0f);
}

TEST(TimerAction, CountsDownAndStops) {
  TimerAction t(2.0f);
  EXPECT_FALSE(t.isActive());
  t.Start();
  // A negative step is ignored; it must not lengthen the countdown.
  t.Update(-1.0f);
  EXPECT_EQ(t.remainingTime(), 2.0f);
  t.Update(0.5f);
  EXPECT_EQ(t.remainingTime(), 1.5f);
  // A step longer than the time left stops at 0 instead of going below it, and the timer ends by
  // itself.
  t.Update(5.0f);
  EXPECT_EQ(t.remainingTime(), 0.0f);
  EXPECT_FALSE(t.isActive());
  // With a duration of 0 there is nothing to count, so the timer is not active even right after
  // Start().
  TimerAction zero(0.0f);
  zero.Start();
  EXPECT_FALSE(zero.isActive());
  // Started again after running out, so that Stop() is tested on a timer with time left.
  t.Start();
  t.Stop();
  EXPECT_FALSE(t.isActive());
}

}  // namespace
}  // namespace dh::game
