// Catcher bots in the real sea, headless: bought as a stat, made one a frame at the bot shop, they
// fish the lagoon's small fish into the main wallet, and the fish they catch come back.
#include <gtest/gtest.h>

#include "engine/scene/nav_agent.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/bots/bot_components.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/bots/bots_catching_system.hpp"
#include "game/economy/balance.hpp"
#include "game/fish/fish_entity_ref.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/fishing/fishing_rod_component.hpp"

namespace dh::game {
namespace {

FishComponent fishOf(float health, FishBehaviorType behaviour = FishBehaviorType::normal, bool alwaysMoving = false,
                     int rewards = 1, float priority = 0.0f) {
  FishComponent f;
  f.health = health;
  f.behaviorType = behaviour;
  f.alwaysMoving = alwaysMoving;
  for (int i = 0; i < rewards; ++i) f.cost.push_back(Cost{i == 0 ? Currency::Type::Money : Currency::Type::Caviar, 5});
  f.priority = priority;
  return f;
}

TEST(CatcherTargets, OnlySmallHarmlessFishOfOneRewardAreTaken) {
  struct Case {
    FishComponent fish;
    bool target;
    const char* what;
  };
  const Case cases[] = {
      {fishOf(150), true, "150 health is 15 s of damage 10"},
      {fishOf(151), false, "151 health is more than 15 s"},
      {fishOf(20), true, "a Sprat"},
      {fishOf(20, FishBehaviorType::attacker), false, "an attacker"},
      {fishOf(20, FishBehaviorType::escaper), false, "an escaper"},
      {fishOf(20, FishBehaviorType::normal, true), false, "an always-moving fish"},
      {fishOf(20, FishBehaviorType::normal, false, 2), false, "two reward entries"},
      {fishOf(20, FishBehaviorType::normal, false, 1, -1.0f), false, "a fish pushed away"},
  };
  for (const Case& c : cases) EXPECT_EQ(BotsCatchingSystem::IsTarget(c.fish, 10.0f), c.target) << c.what;
}

struct CatcherBots : MainScene {
  IntVariable& stat(buy_types::StatType type) { return **Variables::instance->statCurrentLevel.find(type); }
  std::vector<ecs::Entity> bots() {
    std::vector<ecs::Entity> out;
    for (ecs::Entity e : world().filter().with<BotComponent, CatcherBotComponent>().build()) out.push_back(e);
    return out;
  }
  BotComponent& bot(ecs::Entity e) { return world().get<BotComponent>(e); }
  // One bot bought, the player's boat parked far from every fish, so that only the bot fishes.
  ecs::Entity soloBot() {
    boat().transform->setPosition({60.0f, 0.0f, -30.0f});
    stat(buy_types::StatType::catcherBotCount).setValue(1);
    frames(3);
    return bots().size() == 1 ? bots().front() : ecs::Entity{};
  }
  // Fish free to be fished now (in the sea, claimed by no bot) of the spawners within the lagoon's
  // walls.
  int lagoonFish() {
    int n = 0;
    for (ecs::Entity e : world().filter().with<FishComponent, ActiveMarker>().without<TargetMarker>().build()) {
      const glm::vec3 p = world().get<FishComponent>(e).spawnerPosition;
      if (std::abs(p.x) < 75.0f && p.z > -40.0f && p.z < 60.0f) ++n;
    }
    return n;
  }
};

TEST_F(CatcherBots, RaisingTheCountToThreeMakesThreeBotsOverThreeFrames) {
  ASSERT_TRUE(bots().empty());
  stat(buy_types::StatType::catcherBotCount).setValue(3);
  for (std::size_t expected : {1u, 2u, 3u}) {
    frames(1);
    EXPECT_EQ(bots().size(), expected);
  }
  frames(5);
  EXPECT_EQ(bots().size(), 3u) << "never more than bought";
  const glm::vec3 shop = runtime->graph().find("Bots")->transform().position();
  for (ecs::Entity e : bots()) EXPECT_LT(glm::distance(bot(e).transform->position(), shop), 20.0f);
}

TEST_F(CatcherBots, TheBoatsRodsNeverTakeABotsLineForOneOfTheirs) {
  stat(buy_types::StatType::catcherBotCount).setValue(3);
  frames(60 * 5);
  ASSERT_EQ(bots().size(), 3u);
  int boatRods = 0;
  for (ecs::Entity e : world().filter().with<FishingRodComponent>().build()) {
    const FishingRodComponent& rod = world().get<FishingRodComponent>(e);
    ASSERT_NE(rod.transform, nullptr);
    const bool onBoat = rod.transform->parent() == boat().rodParent;
    if (onBoat) {
      ++boatRods;
    } else {
      EXPECT_TRUE(world().has<ActiveMarker>(e)) << "a bot's line is never free for the boat's catching";
    }
  }
  EXPECT_EQ(boatRods, boat().crewSize);
}

TEST_F(CatcherBots, ABotCatchPaysTheMainWalletAloneAndTheFishComesBack) {
  // The player's boat waits far from every fish, so that only the bot fishes.
  boat().transform->setPosition({60.0f, 0.0f, -30.0f});
  frames(2);
  stat(buy_types::StatType::catcherBotCount).setValue(1);
  frames(2);
  ASSERT_EQ(bots().size(), 1u);
  const ecs::Entity b = bots().front();
  const float money = mainMoney(), onBoard = onBoardMoney(), hold = cargo(), experience = exp();
  ecs::Entity caught;
  for (int i = 0; i < 60 * 30 && BotTally::run().catches == 0; ++i) {
    if (!bot(b).target.isNull()) caught = bot(b).target;
    frames(1);
  }
  ASSERT_EQ(BotTally::run().catches, 1) << "the bot caught a fish within 30 s";
  const FishComponent& fish = world().get<FishComponent>(caught);
  ASSERT_EQ(fish.cost.size(), 1u);
  EXPECT_FLOAT_EQ(mainMoney() - money, fish.cost.front().value);
  EXPECT_FLOAT_EQ(static_cast<float>(BotTally::run().money), fish.cost.front().value);
  EXPECT_EQ(onBoardMoney(), onBoard) << "not through the boat's wallet";
  EXPECT_EQ(exp(), experience) << "no experience";
  EXPECT_EQ(cargo(), hold) << "nothing in the hold";
  EXPECT_FALSE(world().has<ActiveMarker>(caught)) << "the fish left the sea";
  EXPECT_TRUE(bot(b).target.isNull() || bot(b).target != caught);
  // Its spawner counts one fish fewer and brings one back after its period (4 to 6 s here; the bot
  // may catch more of them meanwhile, so the count is watched for a rise).
  const ecs::Entity spawner = toEntity(fish.spawnerEntity);
  ASSERT_FALSE(spawner.isNull());
  const SpawnTimeComponent& time = world().get<SpawnTimeComponent>(spawner);
  const int full = world().get<FishSpawnerComponent>(spawner).fishNormalCount;
  EXPECT_EQ(time.fishCurrentCount(), full - 1);
  int back = -1;
  for (int i = 0, last = time.fishCurrentCount(); i < 60 * 8 && back < 0; ++i) {
    frames(1);
    if (time.fishCurrentCount() > last) back = i;
    last = time.fishCurrentCount();
  }
  EXPECT_GE(back, 0) << "its spawner brought a fish back within its period";
}

TEST_F(CatcherBots, ALagoonFishedByBotsForTenMinutesStillHoldsItsFish) {
  boat().transform->setPosition({60.0f, 0.0f, -30.0f});  // only the bots fish
  frames(2);
  const int lagoon = lagoonFish();
  ASSERT_GT(lagoon, 10);
  stat(buy_types::StatType::catcherBotCount).setValue(3);
  frames(60 * 60 * 9);
  const std::int64_t before = BotTally::run().catches;
  int emptyMoments = 0;
  for (int second = 0; second < 60; ++second) {
    frames(60);
    if (lagoonFish() == 0) ++emptyMoments;
  }
  const std::int64_t lastMinute = BotTally::run().catches - before;
  // Three bots take a fish faster than the three spawners (one fish back every 4, 5 and 6 s) bring
  // them, so the lagoon runs low, but it is restocked for good: the bots still catch in the tenth
  // minute at about the spawners' pace (37 a minute), far more than the lagoon ever held at once.
  EXPECT_GT(BotTally::run().catches, 3 * lagoon);
  EXPECT_GE(lastMinute, 20) << "the catch goes on in the tenth minute";
  EXPECT_LT(emptyMoments, 30) << "the lagoon holds fish most of the tenth minute";
}

// Behind the closed Reef gate (boat level 2) a fish is out of every lagoon bot's reach, however
// near it swims: a bot that claimed it would wait at the gate for good.
TEST_F(CatcherBots, AFishNoCompleteWayReachesIsNeverClaimed) {
  const ecs::Entity b = soloBot();
  ASSERT_FALSE(b.isNull());
  bot(b).agent->object().transform().setPosition({0.0f, 0.0f, 155.0f});  // the lagoon side of the gate
  frames(2);
  if (!bot(b).target.isNull()) world().remove<TargetMarker>(bot(b).target);
  bot(b).target = {};
  // One fish the bot may take, 20 units from it across the gate; every other one is spoken for.
  const float damage = Balance::GetValue(buy_types::StatType::catcherBotPower, 0);
  ecs::Entity behind;
  std::vector<ecs::Entity> others;
  for (ecs::Entity f : world().filter().with<FishComponent, ActiveMarker>().without<TargetMarker>().build()) {
    if (behind.isNull() && BotsCatchingSystem::IsTarget(world().get<FishComponent>(f), damage))
      behind = f;
    else
      others.push_back(f);
  }
  ASSERT_FALSE(behind.isNull());
  for (ecs::Entity f : others) world().add<TargetMarker>(f);
  FishComponent& fish = world().get<FishComponent>(behind);
  for (int i = 0; i < 90; ++i) {
    fish.transform->setPosition({0.0f, 0.0f, 175.0f});
    frames(1);
    ASSERT_NE(bot(b).target, behind) << "frame " << i;
  }
  EXPECT_FALSE(world().has<TargetMarker>(behind));
  // Once other fish are free again the bot takes one of them after its pause.
  for (ecs::Entity f : others)
    if (world().isAlive(f) && world().has<TargetMarker>(f)) world().remove<TargetMarker>(f);
  for (int i = 0; i < 60 * 3 && bot(b).target.isNull(); ++i) frames(1);
  EXPECT_FALSE(bot(b).target.isNull());
  EXPECT_NE(bot(b).target, behind);
}

// A claimed fish that swims (here: is carried) where the bot cannot follow is let go after the
// bot's time to give up, at full health and free for others.
TEST_F(CatcherBots, AFishThatSwamOutOfReachIsLetGo) {
  const ecs::Entity b = soloBot();
  ASSERT_FALSE(b.isNull());
  for (int i = 0; i < 60 * 5 && bot(b).target.isNull(); ++i) frames(1);
  const ecs::Entity fish = bot(b).target;
  ASSERT_FALSE(fish.isNull());
  FishComponent& f = world().get<FishComponent>(fish);
  const int seconds = static_cast<int>(BotsCatchingSystem::kGiveUpSeconds);
  for (int i = 0; i < 60 * (seconds - 2); ++i) {
    f.transform->setPosition({0.0f, 0.0f, 190.0f});  // behind the Reef gate
    frames(1);
  }
  EXPECT_EQ(bot(b).target, fish) << "not before its time";
  for (int i = 0; i < 60 * 4; ++i) {
    f.transform->setPosition({0.0f, 0.0f, 190.0f});
    frames(1);
  }
  EXPECT_NE(bot(b).target, fish);
  EXPECT_FALSE(world().has<TargetMarker>(fish)) << "free for the others";
  EXPECT_EQ(f.currentHealth, f.health);
}

TEST_F(CatcherBots, ABotThatDriftsOutOfItsWorkRadiusLetsItsFishRecover) {
  stat(buy_types::StatType::catcherBotCount).setValue(1);
  frames(2);
  ASSERT_EQ(bots().size(), 1u);
  const ecs::Entity b = bots().front();
  int guard = 0;
  auto worn = [&] {
    const ecs::Entity t = bot(b).target;
    if (t.isNull() || !world().isAlive(t)) return false;
    const FishComponent& f = world().get<FishComponent>(t);
    return f.currentHealth < f.health * 0.9f && f.currentHealth > 0.0f;
  };
  while (!worn() && guard++ < 60 * 30) frames(1);
  ASSERT_TRUE(worn()) << "the bot started on a fish";
  const ecs::Entity fish = bot(b).target;
  const FishComponent& f = world().get<FishComponent>(fish);
  const glm::vec3 at = f.transform->position();
  bot(b).transform->setPosition(at + glm::vec3(bot(b).workRadius + 20.0f, 0.0f, 0.0f));
  frames(1);
  EXPECT_EQ(bot(b).target, fish) << "it keeps its fish";
  EXPECT_EQ(f.currentHealth, f.health) << "full health again";
}

}  // namespace
}  // namespace dh::game
