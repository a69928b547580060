// Delivery bots in the real sea, headless: they take fish over from the player's hold, sell them at
// a base, come back with their fish after a restart, and a saved list that does not read starts
// without the unreadable bots.
#include <gtest/gtest.h>

#include "engine/scene/nav_agent.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/bots/bot_components.hpp"
#include "game/bots/bot_data_list.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/bots/bots_delivery_system.hpp"

namespace dh::game {
namespace {

FishComponent fishOfSize(int size, float money, std::string name = "Perch") {
  FishComponent f;
  f.size = size;
  f.fishName = std::move(name);
  f.cost = {Cost{Currency::Type::Money, money}};
  return f;
}

TEST(DeliveryTakeOver, TheFishThatFitAreTakenInTheOrderOfTheHold) {
  std::vector<FishComponent> hold = {fishOfSize(6, 60), fishOfSize(5, 50), fishOfSize(4, 40)};
  float room = 10.0f;
  const std::vector<FishComponent> taken = BotsDeliverySystem::TakeOver(hold, room);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].size, 6);
  EXPECT_EQ(taken[1].size, 4);
  EXPECT_EQ(room, 0.0f);
  ASSERT_EQ(hold.size(), 1u);
  EXPECT_EQ(hold[0].size, 5) << "the fish that did not fit stays";
}

TEST(DeliveryTakeOver, OfTwoEqualRecordsOneIsTakenAndExactlyOneRemoved) {
  std::vector<FishComponent> hold = {fishOfSize(3, 12), fishOfSize(3, 12), fishOfSize(2, 7, "Bream")};
  float room = 3.0f;
  const std::vector<FishComponent> taken = BotsDeliverySystem::TakeOver(hold, room);
  ASSERT_EQ(taken.size(), 1u);
  ASSERT_EQ(hold.size(), 2u);
  EXPECT_EQ(hold[0].size, 3);
  EXPECT_EQ(hold[1].fishName, "Bream");
}

struct DeliveryBots : MainScene {
  IntVariable& stat(buy_types::StatType type) { return **Variables::instance->statCurrentLevel.find(type); }
  std::vector<ecs::Entity> bots() {
    std::vector<ecs::Entity> out;
    for (ecs::Entity e : world().filter().with<BotComponent, DeliveryBotComponent>().build()) out.push_back(e);
    return out;
  }
  BotComponent& bot(ecs::Entity e) { return world().get<BotComponent>(e); }
  DeliveryBotComponent& delivery(ecs::Entity e) { return world().get<DeliveryBotComponent>(e); }
  // Puts fish in the player's hold as catching does: the record, its value on board, its weight.
  void load(const std::vector<FishComponent>& fish) {
    FishListVariable& cargoList = *Variables::instance->catchedFish;
    for (const FishComponent& f : fish) {
      cargoList.mutableValue().push_back(f);
      Currency::onBoatCurrencies().add(std::span<const Cost>(f.cost));
      global<FloatVariable>("boatCurrentCargo").setValue(cargo() + static_cast<float>(f.size));
    }
    cargoList.publish();
  }
  // The player's boat waits far from every fish and base, so that it neither fishes nor sells.
  void parkBoat() {
    boat().transform->setPosition({60.0f, 0.0f, -30.0f});
    frames(2);
  }
  void oneBot() {
    stat(buy_types::StatType::deliveryBotCount).setValue(1);
    frames(2);
    ASSERT_EQ(bots().size(), 1u);
  }
  std::string savedList() { return store.getString(std::string("GV_") + std::string(BotDataListVariable::kIdentifier)); }
};

TEST_F(DeliveryBots, AnEmptyHoldNeverMakesABotReady) {
  parkBoat();
  oneBot();
  ASSERT_EQ(cargo(), 0.0f);
  const ecs::Entity b = bots().front();
  for (int i = 0; i < 600; ++i) {
    frames(1);
    ASSERT_FALSE(world().has<ActiveMarker>(b)) << "frame " << i;
    ASSERT_FALSE(world().has<PatrolMarker>(b)) << "frame " << i;
  }
}

TEST_F(DeliveryBots, ABotTakesTheFishOverAndTheyArePaidOnlyAtABase) {
  parkBoat();
  oneBot();
  const ecs::Entity b = bots().front();
  const float room = delivery(b).cargoSize;
  ASSERT_GE(room, 2.0f);
  load({fishOfSize(2, 30), fishOfSize(200, 999, "Whale")});
  const float money = mainMoney(), onBoard = onBoardMoney(), hold = cargo();
  for (int i = 0; i < 60 * 30 && delivery(b).cargo.empty(); ++i) frames(1);
  ASSERT_EQ(delivery(b).cargo.size(), 1u) << "the bot came and took the fish that fits";
  EXPECT_EQ(delivery(b).cargo[0].size, 2);
  EXPECT_FLOAT_EQ(onBoardMoney(), onBoard - 30.0f);
  EXPECT_FLOAT_EQ(cargo(), hold - 2.0f);
  EXPECT_EQ(Variables::instance->catchedFish->value().size(), 1u);
  EXPECT_EQ(mainMoney(), money) << "not paid before a base";
  EXPECT_NE(savedList().find("\"taken\":true"), std::string::npos) << "the list was written with the frame";
  for (int i = 0; i < 60 * 60 && !delivery(b).cargo.empty(); ++i) {
    frames(1);
    if (!delivery(b).cargo.empty()) {
      ASSERT_EQ(mainMoney(), money);
    }
  }
  ASSERT_TRUE(delivery(b).cargo.empty()) << "the bot sold at a base within a minute";
  EXPECT_FLOAT_EQ(mainMoney(), money + 30.0f);
  EXPECT_EQ(BotTally::run().deliveries, 1);
  ASSERT_FALSE(bot(b).target.isNull());
  EXPECT_LE(glm::distance(bot(b).transform->position(),
                          world().get<BaseComponent>(bot(b).target).transform->position()),
            bot(b).workRadius + 0.5f);
  EXPECT_NE(savedList().find("\"cargo\":[]"), std::string::npos);
}

// Every trip chooses its base: a bot that kept the last trip's choice would sail back to where it
// met the boat and wait there with the second load.
TEST_F(DeliveryBots, ABotSellsEveryLoadNotOnlyTheFirst) {
  parkBoat();
  oneBot();
  const ecs::Entity b = bots().front();
  const float money = mainMoney();
  for (int trip = 1; trip <= 2; ++trip) {
    load({fishOfSize(2, 30)});
    for (int i = 0; i < 60 * 30 && delivery(b).cargo.empty(); ++i) frames(1);
    ASSERT_EQ(delivery(b).cargo.size(), 1u) << "trip " << trip << ": the bot came and took the fish";
    for (int i = 0; i < 60 * 60 && !delivery(b).cargo.empty(); ++i) frames(1);
    ASSERT_TRUE(delivery(b).cargo.empty()) << "trip " << trip << ": the bot sold at a base within a minute";
    EXPECT_EQ(BotTally::run().deliveries, trip);
    EXPECT_FLOAT_EQ(mainMoney(), money + 30.0f * static_cast<float>(trip));
  }
}

TEST_F(DeliveryBots, ABotWithNoCompleteWayToABaseKeepsItsTarget) {
  parkBoat();
  oneBot();
  const ecs::Entity b = bots().front();
  const ecs::Entity home = runtime->graph().find("Base")->entity();
  bot(b).target = home;
  world().add<PatrolMarker>(b);
  frames(1);
  // The Storm Banks are shut behind their gate at level 1: no base can be reached from there.
  bot(b).agent->object().transform().setPosition({-600.0f, 0.0f, 300.0f});
  delivery(b).chosenOnMesh = 0;
  frames(30);
  EXPECT_EQ(bot(b).target, home);
}

// A boat behind a closed gate is out of a bot's reach: the bot stays put (it is not searched for
// every frame either), and sets off as soon as the boat is back in open water.
TEST_F(DeliveryBots, ABoatNoWayReachesIsFetchedOnceItMovesWithinReach) {
  parkBoat();
  oneBot();
  const ecs::Entity b = bots().front();
  load({fishOfSize(2, 30)});
  boat().transform->setPosition({-600.0f, 0.0f, 300.0f});  // the Storm Banks, shut at level 1
  frames(2);
  if (!world().has<ActiveMarker>(b)) world().add<ActiveMarker>(b);
  const glm::vec3 start = bot(b).transform->position();
  frames(120);
  EXPECT_TRUE(world().has<ActiveMarker>(b)) << "still ready";
  EXPECT_LT(glm::distance(bot(b).transform->position(), start), 3.0f) << "no way there: it waits";
  boat().transform->setPosition({60.0f, 0.0f, -30.0f});
  for (int i = 0; i < 60 * 30 && delivery(b).cargo.empty(); ++i) frames(1);
  EXPECT_EQ(delivery(b).cargo.size(), 1u) << "the bot came once the boat was within reach";
}

// 0.1 + 0.1 + 0.7 taken back off in float leaves -6e-8 on board, an amount the wallet's reader
// refuses after a restart (a killed game came back without its on-board wallet).
TEST_F(DeliveryBots, TakingTheWholeHoldOverLeavesNothingBelowZeroOnBoard) {
  parkBoat();
  oneBot();
  const ecs::Entity b = bots().front();
  ASSERT_EQ(onBoardMoney(), 0.0f);
  load({fishOfSize(1, 0.1f), fishOfSize(1, 0.1f), fishOfSize(1, 0.7f)});
  for (int i = 0; i < 60 * 30 && delivery(b).cargo.size() < 3; ++i) frames(1);
  ASSERT_EQ(delivery(b).cargo.size(), 3u) << "the bot took the whole hold";
  frames(1);
  EXPECT_GE(onBoardMoney(), 0.0f);
  EXPECT_LT(onBoardMoney(), 1e-5f);
}

TEST_F(DeliveryBots, ASavedFullBotComesBackFullAndSells) {
  parkBoat();
  stat(buy_types::StatType::deliveryBotCount).setValue(1);
  stat(buy_types::StatType::deliveryBotPower).setValue(2);
  frames(2);
  const ecs::Entity b = bots().front();
  const float room = delivery(b).cargoSize;
  load({fishOfSize(2, 30)});
  for (int i = 0; i < 60 * 30 && delivery(b).cargo.empty(); ++i) frames(1);
  ASSERT_EQ(delivery(b).cargo.size(), 1u);
  const glm::vec3 at = bot(b).transform->position();
  const float money = mainMoney();
  restart();  // as after a kill: only what the frames committed
  ASSERT_EQ(bots().size(), 1u);
  const ecs::Entity back = bots().front();
  EXPECT_LT(glm::distance(bot(back).transform->position(), at), 1.0f) << "at its saved position";
  ASSERT_EQ(delivery(back).cargo.size(), 1u) << "its fish on board";
  EXPECT_EQ(delivery(back).cargoSize, room - 2.0f) << "its hold recomputed from the power level";
  EXPECT_TRUE(world().has<PatrolMarker>(back)) << "full";
  for (int i = 0; i < 60 * 60 && !delivery(back).cargo.empty(); ++i) frames(1);
  EXPECT_TRUE(delivery(back).cargo.empty());
  EXPECT_FLOAT_EQ(mainMoney(), money + 30.0f);
}

TEST_F(DeliveryBots, ASavedListThatDoesNotReadStartsWithoutTheUnreadableBots) {
  const std::string key = std::string("GV_") + std::string(BotDataListVariable::kIdentifier);
  const std::string good =
      R"({"position":{"x":10,"y":0,"z":-10},"cargo":[],"taken":false})";
  struct Case {
    std::string text;
    std::size_t bots;
    const char* what;
  };
  const Case cases[] = {
      {"{not json", 0u, "bad JSON"},
      {R"({"list":[)" + good + R"(,{"position":{"x":1e39,"y":0,"z":0},"cargo":[],"taken":true}]})", 1u,
       "a position that is not finite"},
      {R"({"list":[{"position":{"x":0,"y":0,"z":0},"cargo":[{"size":"big"}],"taken":true},)" + good + "]}", 1u,
       "a fish record that does not read"},
  };
  for (const Case& c : cases) {
    stop();
    store.deleteAll();
    store.setString(key, c.text);
    start();
    EXPECT_EQ(bots().size(), c.bots) << c.what;
    EXPECT_EQ(store.getString(key + ".bad"), c.text) << c.what;
  }
}

}  // namespace
}  // namespace dh::game
