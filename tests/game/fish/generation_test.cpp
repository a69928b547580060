#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/fish/fish_provider.hpp"

namespace dh::game {
namespace {

using C = FishMomementClasses;
using Size = FishProvider::FishSizeClasses;
using T = Currency::Type;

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
  p.Generate();
  return p.component;
}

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
  EXPECT_EQ(generate(0, C::attackerFast).damage, 2.0f);
  FishProvider keeps;
  keeps.component.damage = 9;
  keeps.Generate();
  EXPECT_EQ(keeps.component.damage, 9.0f) << "a class without damage keeps the template's";
}

TEST(FishGeneration, MoneyFactorOfNormalFastChangesAfterLevelTen) {
  // V at level 10 = nearest(20 x 1.4^10 x 1.4^4 / (10^1.15 + 9)) = 1035; x1.1 and x1.7.
  const float v10 = generate(10, C::normalSlow).cost[0].value;
  EXPECT_EQ(generate(10, C::normalFast).cost[0].value, std::floor(v10 * 1.1f));
  const float v11 = generate(11, C::normalSlow).cost[0].value;
  EXPECT_EQ(generate(11, C::normalFast).cost[0].value, std::floor(v11 * 1.7f));
}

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
  EXPECT_EQ(generate(1, C::normalSlow, Size::big).cost[0].value, 14.0f);  // floor(4 x 3.5)
  EXPECT_EQ(generate(1, C::normalSlow, Size::small).cost[0].value, 1.0f);  // floor(4 x 0.35)
  EXPECT_EQ(generate(1, C::normalSlow, Size::big).health, 43.0f);           // nearest(39.2 x 1.1)
}

TEST(FishGeneration, WinterFishGetSnowflakesAndFiveTimesTheExperience) {
  const FishComponent f = generate(1, C::normalSlow, Size::normal, FishSeason::winter, 3);
  EXPECT_EQ(f.cost, (std::vector<Cost>{{T::Money, 12}, {T::Caviar, 3}, {T::SnowFlake, 0}}));
  EXPECT_EQ(f.exp, 10.0f);
  // floor(1.55^(40 - 31) x 1.4) = floor(72.3)
  EXPECT_EQ(generate(40, C::normalSlow, Size::normal, FishSeason::winter).cost.back(), (Cost{T::SnowFlake, 72}));
}

TEST(FishGeneration, NoCaviarEntryWithoutCaviar) {
  for (const Cost& c : generate(4, C::normalSlow).cost) EXPECT_NE(c.type, T::Caviar);
}

TEST(FishGeneration, PlateFactors) {
  const FishComponent f = generate(1, C::normalSlow, Size::normal, FishSeason::summer, 0, 2.5f, 0.5f);
  EXPECT_EQ(f.cost[0].value, 10.0f);
  EXPECT_EQ(f.health, 20.0f);  // nearest(19.6)
}

TEST(FishGeneration, HighLevelHealthDoesNotWrap) {
  const FishComponent f = generate(60, C::normalSlow);
  EXPECT_GT(f.health, 2147483647.0f);
}

TEST(TimerAction, CountsDownAndStops) {
  TimerAction t(2.0f);
  EXPECT_FALSE(t.isActive());
  t.Start();
  t.Update(-1.0f);
  EXPECT_EQ(t.remainingTime(), 2.0f);
  t.Update(0.5f);
  EXPECT_EQ(t.remainingTime(), 1.5f);
  t.Update(5.0f);
  EXPECT_EQ(t.remainingTime(), 0.0f);
  EXPECT_FALSE(t.isActive());
  TimerAction zero(0.0f);
  zero.Start();
  EXPECT_FALSE(zero.isActive());
  t.Start();
  t.Stop();
  EXPECT_FALSE(t.isActive());
}

}  // namespace
}  // namespace dh::game
