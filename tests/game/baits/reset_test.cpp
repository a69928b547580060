// Starting over in the real game: what a new game resets, what it keeps in memory and in the store,
// the buttons it locks, and that a restart right after shows what the screen showed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/button.hpp"
#include "game/analytics/consent_dialog.hpp"
#include "game/base/sell_system.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/collections/collection_components.hpp"
#include "game/fish/fish_component.hpp"
#include "game/game_run.hpp"
#include "game/reset/clear_data_system.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

using buy_types::StatType;

// Checks the rules alone, with no game running. The near misses show where each match is anchored:
// "steerHintDone2" fails because a kept key must match whole, "xGV_" because a prefix counts only
// at the start, and "LevelUp" because a suffix counts only at the end.
TEST(ResetRules, ANewGameKeepsTheKeysItsRulesName) {
  ClearDataComponent rules;
  rules.keepKeys = {"steerHintDone"};
  rules.keepPrefixes = {"GV_", "Medals_"};
  rules.keepSuffixes = {"Level"};
  const struct {
    const char* key;
    bool kept;
  } cases[] = {{"steerHintDone", true},  {"steerHintDone2", false}, {"GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a01", true},
               {"xGV_", false},          {"Medals_bronze_", true},  {"turboEngineLevel", true},
               {"LevelUp", false},       {"shopTutorial", false},   {"collectionsTutorial", false},
               {"c41b9f60-2e7a-4d83-b5f2-6a0e8c1d9b33i", false}};
  for (const auto& c : cases) EXPECT_EQ(resetKeepsKey(rules, c.key), c.kept) << c.key;
}

// Runs the real game on a store that belongs to the fixture, so a test can stop the runtime and
// start another on the same data. The store is declared before the runtime and is therefore
// destroyed after it.
struct StartingOver : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;

  void SetUp() override { start(); }
  void TearDown() override {
    test::stopGame(runtime);
    Variables::instance = nullptr;
  }
  void start() {
    // The condition holds once the shop screen is in the graph and the boat's entity carries
    // InitializedMarker. The boat is tested for null first because its entity is read right after.
    runtime = test::startGame(store, [](Runtime& r) {
      SceneObject* boat = r.graph().find("Boat");
      return r.graph().find("ShopScreen") != nullptr && boat != nullptr && r.world().has<InitializedMarker>(boat->entity());
    });
    ASSERT_NE(runtime->graph().find("ShopScreen"), nullptr);
    frames(3);
  }
  // The static instance is cleared between the two games, so the new one does not start with a
  // pointer from the old. The same store goes to the new start.
  void restart() {
    test::stopGame(runtime, true);
    Variables::instance = nullptr;
    start();
  }
  void frames(int n) { test::stepFrames(*runtime, n); }
  ecs::World& world() { return runtime->world(); }
  template <class G>
  G& global(std::string_view name) {
    return requiredGlobal<G>(world(), name);
  }
  // Looks the stat up anew on each call, so after a restart it reads the new game's variables. The
  // stat must be in the map, as the result is dereferenced directly.
  IntVariable& level(StatType s) { return **Variables::instance->statCurrentLevel.find(s); }
  BoatComponent& boat() { return world().get<BoatComponent>(runtime->graph().find("Boat")->entity()); }
  // True asks about the shop's button, false about the collections' one; the first button with the
  // marker decides. With no such button the test is marked failed, so the returned false cannot
  // pass for an unlocked button.
  bool locked(bool shop) {
    for (ecs::Entity e : world().filter().with<BtnComponent>().build())
      if (shop ? world().has<ShopBtnMarker>(e) : world().has<CollectionsBtnMarker>(e))
        return !world().get<BtnComponent>(e).button->interactable;
    ADD_FAILURE() << "no button";
    return false;
  }
  void startOver() {
    global<ecs::GlobalSignal>("clearDataEvent").publish();
    frames(60);  // the fade in, the reset, the fade out
  }
};

TEST_F(StartingOver, TheWalletStaysTheLevelsStartOverAndARestartShowsTheSame) {
  CurrencyVariable& wallet = Currency::currencies();
  wallet.Set({Currency::Type::Money, 123456.0f});
  wallet.Set({Currency::Type::Fertilizer, 77.0f});
  // The levels are set away from what a new game should show: speed 7 must fall to 0 and crew size
  // 4 to 2, while fuel 4 must still be 4.
  level(StatType::speed).setValue(7);
  level(StatType::power).setValue(5);
  level(StatType::fuel).setValue(4);
  level(StatType::crewSize).setValue(4);
  global<ecs::GlobalVariable<int>>("boatCurrentLevel").setValue(3);
  global<ecs::GlobalVariable<int>>("collectionShrimpCount").setValue(40);
  global<ecs::GlobalVariable<bool>>("shrimpBoost1").setValue(true);
  global<ecs::GlobalVariable<bool>>("sound").setValue(false);
  store.setInt("shopTutorial", 1);
  store.setInt("collectionsTutorial", 1);
  ASSERT_TRUE(ConsentDialogWindow::accepted()) << "accepted through its button at the start";
  store.setInt("steerHintDone", 1);
  boat().transform->setPosition({40.0f, 0.0f, 90.0f});
  frames(2);
  // Copied by value, so it can still be compared after the restart has replaced the scene graph.
  const glm::vec3 startPoint = runtime->graph().find("StartPosition")->transform().position();

  startOver();
  // Both passes make the same checks: the first on the running game after the reset, the second on
  // a game started again from the store. Globals, levels and the boat are fetched inside the loop
  // because the restart replaces the runtime they come from.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "right after starting over" : "after a restart");
    EXPECT_EQ(Currency::currencies().Get(Currency::Type::Money), 123456.0f);
    EXPECT_EQ(Currency::currencies().Get(Currency::Type::Fertilizer), 77.0f);
    EXPECT_EQ(level(StatType::speed).value(), 0);
    EXPECT_EQ(level(StatType::power).value(), 0);
    EXPECT_EQ(level(StatType::crewSize).value(), 2);  // a new game's rods
    EXPECT_EQ(level(StatType::fuel).value(), 4);      // the fuel level is kept
    EXPECT_EQ(global<ecs::GlobalVariable<int>>("boatCurrentLevel").value(), 1);
    EXPECT_EQ(global<ecs::GlobalVariable<int>>("collectionShrimpCount").value(), 0);
    EXPECT_FALSE(global<ecs::GlobalVariable<bool>>("shrimpBoost1").value());
    EXPECT_FALSE(global<ecs::GlobalVariable<bool>>("sound").value());  // a setting, kept
    EXPECT_TRUE(ConsentDialogWindow::accepted()) << "the consent is kept";
    EXPECT_EQ(store.getInt("steerHintDone", 0), 1);
    // Asks whether the key is gone; reading it with a default of 0 could not tell a missing key
    // from a stored 0.
    EXPECT_FALSE(store.hasKey("shopTutorial"));
    EXPECT_FALSE(store.hasKey("collectionsTutorial"));
    EXPECT_TRUE(locked(true));
    EXPECT_TRUE(locked(false));
    EXPECT_NEAR(boat().transform->position().x, startPoint.x, 0.5f);
    EXPECT_NEAR(boat().transform->position().z, startPoint.z, 0.5f);
    if (pass == 0) restart();
  }
}

TEST_F(StartingOver, TheShopStaysLockedUntilTheNextSale) {
  // With the tutorial key stored, the restarted game has its shop open, so the lock seen later
  // comes from starting over.
  store.setInt("shopTutorial", 1);
  restart();
  EXPECT_FALSE(locked(true));
  startOver();
  EXPECT_TRUE(locked(true));
  // Time alone must not open the shop: 120 more frames leave it locked.
  frames(120);
  EXPECT_TRUE(locked(true));
  // The signal stands in for a whole sale, with no cargo or trip to the base. One frame later the
  // button is open and the key is stored again.
  global<ecs::GlobalSignal>("sell").publish();
  frames(1);
  EXPECT_FALSE(locked(true));
  EXPECT_EQ(store.getInt("shopTutorial", 0), 1);
}

// Not a reset: the same real game shows that the player's catches count for their page.
TEST_F(StartingOver, ThePlayersCatchCountsForItsCollectionPage) {
  auto& shrimp = global<ecs::GlobalVariable<int>>("collectionShrimpCount");
  auto& small = global<ecs::GlobalVariable<int>>("collectionFishSmallCount");
  // The hold's size before the catch; the loop below stops as soon as it changes.
  const std::size_t before = Variables::instance->catchedFish->value().size();
  // Sprats swim beside the start: hold the first one under the boat until it is caught.
  ecs::Entity sprat;
  for (ecs::Entity e : world().filter().with<FishComponent, InitializedMarker, ActiveMarker>().build())
    if (world().get<FishComponent>(e).fishName == "Sprat") {
      sprat = e;
      break;
    }
  ASSERT_TRUE(sprat);
  // Every other fish far off, so that the boat's second rod cannot take one in the same frames.
  for (ecs::Entity e : world().filter().with<FishComponent, InitializedMarker>().build())
    if (e != sprat && world().get<FishComponent>(e).transform != nullptr)
      world().get<FishComponent>(e).transform->setPosition(glm::vec3(-900.0f, 0.0f, -900.0f));
  // The shrimp page's first level taken: a sprat is worth 20% more, in the hold and on board.
  global<ecs::GlobalVariable<bool>>("collection.done.0").setValue(true);
  // Read before a frame has run with the page's level taken, so it serves as the plain value: a
  // cost of 10 must be booked as 12.
  const float value = world().get<FishComponent>(sprat).cost.at(0).value;
  const float onBoardBefore = Currency::onBoatCurrencies().Get(Currency::Type::Money);
  // The sprat is put back 4 units from the boat before each frame, for 600 frames at most. The
  // size is tested first, so the sprat is not touched again once it is caught.
  for (int i = 0; i < 600 && Variables::instance->catchedFish->value().size() == before; ++i) {
    world().get<FishComponent>(sprat).transform->setPosition(boat().transform->position() + glm::vec3(0.0f, 0.0f, 4.0f));
    frames(1);
  }
  ASSERT_GT(Variables::instance->catchedFish->value().size(), before) << "the sprat was never caught";
  frames(1);
  // Exactly 1, since each test has a fresh store and nothing was caught before. The small fish
  // count stays 0: a sprat counts for the shrimp page alone of these two.
  EXPECT_EQ(shrimp.value(), 1);
  EXPECT_EQ(small.value(), 0);
  const FishComponent& booked = Variables::instance->catchedFish->value().back();
  EXPECT_FLOAT_EQ(booked.cost.at(0).value, value * 1.2f);
  // Compares the gain, so money already on board does not matter.
  EXPECT_FLOAT_EQ(Currency::onBoatCurrencies().Get(Currency::Type::Money) - onBoardBefore, value * 1.2f);
}

}  // namespace
}  // namespace dh::game
