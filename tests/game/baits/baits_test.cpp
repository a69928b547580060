// The inventory and the placed baits on a small sea of their own: slots made and removed by their
// counts, baits dropped at the boat, their work from the bait stats, expiry by whole minutes, the
// saved list across restarts and what a damaged list leaves of itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/text.hpp"
#include "game/baits/bait_component.hpp"
#include "game/baits/bait_gift.hpp"
#include "game/baits/bait_system.hpp"
#include "game/baits/baits_placed_list.hpp"
#include "game/baits/inventory_components.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/economy/economy_fixture.hpp"
#include "game/state/markers.hpp"

namespace dh::game {
namespace {

using buy_types::ItemType;
using buy_types::StatType;

// A sea with one boat, an inventory and a gift crate. The tests lean on its numbers: the boat
// starts at (5, 0, 7), where the first baits must lie, and the crate at x = 60 gives two baits
// within a radius of 8. The Coin template carries an emitter and a ring for its working area,
// while Spawn has neither. The two event globals are not marked saved, but the placed list is, and
// its id is part of the key it is stored under.
constexpr const char* kBaitScene = R"({
  "scene": "baits",
  "globals": [
    {"name": "addItem", "id": "c12a0000000000000000000000000003", "type": "itemEvent"},
    {"name": "useItem", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f7b01", "type": "itemEvent"},
    {"name": "BaitsPlacedList", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f7b02", "type": "baitsList", "saved": true}
  ],
  "//": "the baits' system first: a bait dropped in a frame starts working in the next, so the boat can sail on in between",
  "systems": ["BaitSystem", "InventorySystem", "BaitGiftSystem"],
  "objects": [
    {"name": "Boat", "position": [5, 0, 7], "components": [{"type": "BoatProvider"}]},
    {"name": "Hud", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}], "children": [
      {"name": "Inventory", "components": [{"type": "Widget", "sizeDelta": [300, 140]},
        {"type": "InventoryProvider", "slotsParent": ".", "baitItemCoinsPrefab": "Coin", "baitItemSpawnPrefab": "Spawn",
         "itemSlotPrefabs": ["CoinSlot", "SpawnSlot"], "slotSpacing": 150}]},
      {"name": "Notice", "active": false, "components": [{"type": "Widget", "kinds": ["text"], "text": "A bait!", "active": false}]}
    ]},
    {"name": "Crate", "position": [60, 0, 0], "components": [{"type": "BaitGiftProvider", "itemType": "baitSpawnUp", "count": 2, "radius": 8, "notice": "Hud/Notice"}]}
  ],
  "templates": [
    {"name": "Coin", "components": [{"type": "BaitProvider", "baitType": "baitCoinsUp", "workEffect": "./Area", "workArea": "./Area"}],
     "children": [{"name": "Area", "components": [{"type": "Visual", "shape": "ring"}, {"type": "ParticleEmitter"}]}]},
    {"name": "Spawn", "components": [{"type": "BaitProvider", "baitType": "baitSpawnUp"}]},
    {"name": "CoinSlot", "components": [{"type": "Widget", "kinds": ["image", "button"]},
      {"type": "ItemProvider", "itemType": "baitCoinsUp", "itemPrefab": "Coin", "countText": "./Count"}],
     "children": [{"name": "Count", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]}]},
    {"name": "SpawnSlot", "components": [{"type": "Widget", "kinds": ["image", "button"]},
      {"type": "ItemProvider", "itemType": "baitSpawnUp", "itemPrefab": "Spawn", "countText": "./Count"}],
     "children": [{"name": "Count", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]}]}
  ]
})";

// The clock is set to this before a test, so a bait's age comes from the advances made after its
// drop. The date is a valid one, which the dereference relies on.
const DateTime kStart = *DateTime::fromCivil({2026, 3, 14, 12, 0, 0}, DateTimeKind::utc);

// The helpers look the world up again at each call, so they hold across a restart, but they need a
// started scene. References and pointers they gave out before a stop or restart must not be used
// after it.
struct Baits : ::testing::Test, testing::RestartableScene {
  Baits() : RestartableScene("baits.json", kBaitScene) { app::registerContentTypes(); }

  void SetUp() override { Clock::device().setUtcNow(kStart); }
  void TearDown() override {
    stop();
    Clock::device().useSystemTime();
  }
  BuyItemEventEnum& addItem() { return requiredGlobal<BuyItemEventEnum>(world(), "addItem"); }
  BuyItemEventEnum& useItem() { return requiredGlobal<BuyItemEventEnum>(world(), "useItem"); }
  BaitsPlacedList& placed() { return requiredGlobal<BaitsPlacedList>(world(), "BaitsPlacedList"); }
  IntVariable& count(ItemType t) { return **sea->variables.itemCurrentLevel.find(t); }
  Transform& boat() { return sea->runtime.graph().find("Boat")->transform(); }

  // Pointers into the world's components, collected afresh at each call. The tests ask again after
  // a frame instead of keeping them, as a frame may make or remove slots.
  std::vector<ItemComponent*> slots() {
    std::vector<ItemComponent*> out;
    for (ecs::Entity e : world().filter().with<ItemComponent>().build()) out.push_back(&world().get<ItemComponent>(e));
    return out;
  }
  ItemComponent* slot(ItemType t) {
    for (ItemComponent* s : slots())
      if (s->type == t) return s;
    return nullptr;
  }
  std::vector<BaitComponent*> baits() {
    std::vector<BaitComponent*> out;
    for (ecs::Entity e : world().filter().with<BaitComponent>().build()) out.push_back(&world().get<BaitComponent>(e));
    return out;
  }
  // Baits that have started. The number can be lower than that of baits(): a dropped bait gets its
  // marker in the next frame, and an expired one may still be in baits() after it has left this
  // count.
  std::size_t working() { return world().filter().with<BaitComponent, InitializedMarker>().build().size(); }
  // All n events are published before the one frame runs, so the inventory has to take several of
  // a type at once.
  void give(ItemType t, int n) {
    for (int i = 0; i < n; ++i) addItem().publish(t);
    frames(1);
  }
  // Uses one item and runs one frame, which makes the bait. BaitSystem had its turn earlier in
  // that frame, so tests run one more before they look at the bait's work or its record.
  void drop(ItemType t) {
    useItem().publish(t);
    frames(1);
  }
};

TEST_F(Baits, AnItemOfATypeWithoutASlotMakesTheSlotAndTheLastOneUsedTakesItAway) {
  start();
  EXPECT_TRUE(slots().empty());
  give(ItemType::baitCoinsUp, 1);
  ASSERT_EQ(slots().size(), 1u);
  ASSERT_NE(slot(ItemType::baitCoinsUp), nullptr);
  EXPECT_EQ(count(ItemType::baitCoinsUp).value(), 1);
  EXPECT_EQ(slot(ItemType::baitCoinsUp)->countText->text, "x1");
  // Two items in one frame both arrive, into the slot that is there now.
  give(ItemType::baitCoinsUp, 2);
  EXPECT_EQ(slots().size(), 1u);
  EXPECT_EQ(count(ItemType::baitCoinsUp).value(), 3);
  EXPECT_EQ(slot(ItemType::baitCoinsUp)->countText->text, "x3");
  give(ItemType::baitSpawnUp, 1);
  EXPECT_EQ(slots().size(), 2u);
  EXPECT_EQ(count(ItemType::baitSpawnUp).value(), 1);

  drop(ItemType::baitSpawnUp);
  // The spawn count went from 1 to 0, and its slot is looked for after one more frame. The coin
  // item used next takes that count from 3 to 2, so the coin slot has to stay.
  frames(1);
  EXPECT_EQ(count(ItemType::baitSpawnUp).value(), 0);
  EXPECT_EQ(slot(ItemType::baitSpawnUp), nullptr);
  EXPECT_EQ(slots().size(), 1u);
  drop(ItemType::baitCoinsUp);
  EXPECT_EQ(count(ItemType::baitCoinsUp).value(), 2);
  ASSERT_NE(slot(ItemType::baitCoinsUp), nullptr);
}

TEST_F(Baits, SlotsComeBackAtStartForTheCountsThatAreSaved) {
  start();
  give(ItemType::baitSpawnUp, 2);
  restart();
  ASSERT_EQ(slots().size(), 1u);
  EXPECT_EQ(slots()[0]->type, ItemType::baitSpawnUp);
  EXPECT_EQ(count(ItemType::baitSpawnUp).value(), 2);
  EXPECT_EQ(slots()[0]->countText->text, "x2");
}

TEST_F(Baits, ADroppedBaitLiesAtTheBoatWorksWithTheBaitStatsAndIsRecordedWhereItLies) {
  start();
  // A level is not the value itself: radius level 3 gives 23, against 20 at the untouched level in
  // the restart test, and time level 4 gives 5 minutes, against one minute untouched.
  sea->level(StatType::baitRadius).setValue(3);
  sea->level(StatType::BaitPower).setValue(2);
  sea->level(StatType::BaitTime).setValue(4);
  give(ItemType::baitCoinsUp, 1);
  drop(ItemType::baitCoinsUp);
  frames(1);
  ASSERT_EQ(baits().size(), 1u);
  const BaitComponent& bait = *baits()[0];
  EXPECT_EQ(bait.transform->position(), glm::vec3(5, 0, 7));
  EXPECT_EQ(bait.workRadius, 23.0f);
  EXPECT_EQ(bait.workPower, 7.0f);
  EXPECT_EQ(bait.workTime, 5.0f);
  EXPECT_EQ(bait.spawnTime, kStart);
  // The working area shows the radius.
  ASSERT_NE(bait.workEffect, nullptr);
  EXPECT_EQ(bait.workEffect->shapeRadius, 23.0f);
  // The area below is as wide as the diameter, 2 * 23 = 46, and the emission rate has the same
  // number.
  EXPECT_EQ(bait.workEffect->rateOverTime, 46.0f);
  EXPECT_EQ(bait.workArea->size, glm::vec2(46.0f));
  ASSERT_EQ(placed().value().size(), 1u);
  EXPECT_EQ(placed().value()[0], (BaitData{{5, 0, 7}, kStart.totalSeconds(), ItemType::baitCoinsUp}));
  EXPECT_EQ(working(), 1u);
}

TEST_F(Baits, ABaitOfOneMinuteGoesInTheFirstFrameAfterAWholeMinute) {
  start();
  give(ItemType::baitCoinsUp, 1);
  drop(ItemType::baitCoinsUp);
  frames(1);
  ASSERT_EQ(working(), 1u);
  // 59.9 s hold no whole minute, so the bait stays. The 0.1 s added below brings its age to 60 s,
  // one whole minute, which is its full work time at the untouched level.
  Clock::device().advance(59.9);
  frames(2);
  EXPECT_EQ(working(), 1u);
  EXPECT_EQ(placed().value().size(), 1u);
  Clock::device().advance(0.1);
  frames(1);
  EXPECT_EQ(working(), 0u);
  // The record goes in the same frame as the work ends, so a restart at this point would not make
  // the bait again.
  EXPECT_TRUE(placed().value().empty());
  frames(1);
  EXPECT_TRUE(baits().empty());
}

TEST_F(Baits, ABaitGoesAfterItsTimeWhereverTheBoatSailedAfterTheDrop) {
  start();
  give(ItemType::baitCoinsUp, 2);
  useItem().publish(ItemType::baitCoinsUp);
  frames(1);
  // The boat sails on between the drop and the frame that records the bait.
  boat().setPosition({40, 0, -12});
  frames(3);
  ASSERT_EQ(baits().size(), 1u);
  ASSERT_EQ(placed().value().size(), 1u);
  // The record has the place of the bait itself. Taken from the boat at the time of recording, it
  // would be (40, 0, -12).
  EXPECT_EQ(placed().value()[0].position, glm::vec3(5, 0, 7));
  // A second bait dropped where the boat is now, recorded in the same tick as nothing else.
  Clock::device().advance(30.0);
  drop(ItemType::baitCoinsUp);
  frames(1);
  ASSERT_EQ(placed().value().size(), 2u);
  // Now 60 s have passed since the first drop and 30 since the second, so the older bait goes. The
  // next 30 s bring the second to its minute.
  Clock::device().advance(30.0);
  frames(2);
  ASSERT_EQ(placed().value().size(), 1u);
  EXPECT_EQ(placed().value()[0].position, glm::vec3(40, 0, -12));
  EXPECT_EQ(baits().size(), 1u);
  Clock::device().advance(30.0);
  frames(2);
  EXPECT_TRUE(placed().value().empty());
  EXPECT_TRUE(baits().empty());
}

TEST_F(Baits, APlacedBaitIsMadeAgainAtStartAndOneWhoseTimeRanOutWhileClosedGoesInItsFirstFrame) {
  start();
  give(ItemType::baitCoinsUp, 1);
  give(ItemType::baitSpawnUp, 1);
  drop(ItemType::baitCoinsUp);
  boat().setPosition({-9, 0, 3});
  drop(ItemType::baitSpawnUp);
  frames(1);
  ASSERT_EQ(placed().value().size(), 2u);
  // A copy, because the list it comes from belongs to the world that the restart ends.
  const BaitDataList before = placed().value();

  // Back 30 s later: both are made again where they lay, with their placing times, and not recorded twice.
  Clock::device().advance(30.0);
  {
    log::Capture capture;
    restart();
    EXPECT_TRUE(capture.contains(log::Level::message, "Created from db: "));
  }
  ASSERT_EQ(baits().size(), 2u);
  EXPECT_EQ(placed().value(), before);
  for (BaitComponent* b : baits()) {
    EXPECT_EQ(b->spawnTime, kStart);
    EXPECT_EQ(b->workRadius, 20.0f);
  }
  frames(1);
  EXPECT_EQ(working(), 2u);

  // Back after both ran out: made again at start, gone in the first frame after their start.
  stop();
  setStore(&store);
  // 30 s from before and 120 s now make 150 s, two whole minutes, more than the one minute either
  // bait works. Stop and start are called by hand so that this time passes while the game is
  // closed.
  Clock::device().advance(120.0);
  start();
  // The last one made started at once and went in the first frame; the other started in that frame.
  ASSERT_EQ(placed().value().size(), 1u);
  EXPECT_EQ(placed().value()[0], before[0]);
  EXPECT_EQ(baits().size(), 1u);
  frames(1);
  EXPECT_TRUE(placed().value().empty());
  EXPECT_TRUE(baits().empty());
}

// One damaged text: what names the case in a failure message, and kept is how many of its records
// must survive the reading.
struct DamagedList {
  const char* what;
  std::string text;
  std::size_t kept;
};

TEST_F(Baits, ADamagedSavedListStartsWithoutWhatDoesNotReadAndKeepsTheTextAside) {
  const std::string key = std::string(ecs::kSavedGlobalKeyPrefix) + "d51b7e20a3c94f0e8b6d2a1c9e4f7b02";
  // A record that reads. Its time, in seconds from the start of year 1, is about ten days later
  // than kStart, so it has not run out and the number of baits shows just what was read.
  const std::string good = R"({"position":{"x":1,"y":0,"z":2},"createTime":63910000000,"type":0})";
  const DamagedList cases[] = {
      {"not JSON", "{\"list\":[", 0},
      {"no list", "{\"items\":[]}", 0},
      {"a type out of range", R"({"list":[{"position":{"x":1,"y":0,"z":2},"createTime":63910000000,"type":7}]})", 0},
      {"the type none", R"({"list":[{"position":{"x":1,"y":0,"z":2},"createTime":63910000000,"type":2}]})", 0},
      {"a position that is not finite", R"({"list":[{"position":{"x":"NaN","y":0,"z":2},"createTime":63910000000,"type":0}]})", 0},
      {"a time that is not finite", R"({"list":[{"position":{"x":1,"y":0,"z":2},"createTime":"Infinity","type":1}]})", 0},
      {"a time before year 1", R"({"list":[{"position":{"x":1,"y":0,"z":2},"createTime":-5,"type":1}]})", 0},
      {"a member missing", R"({"list":[{"position":{"x":1,"z":2},"createTime":63910000000,"type":1}]})", 0},
      {"a bad record among good ones", std::string(R"({"list":[)") + good + R"(,{"type":"coin"},)" + good + "]}", 2},
  };
  for (const DamagedList& c : cases) {
    SCOPED_TRACE(c.what);
    store.deleteAll();
    setStore(&store);
    store.setString(key, c.text);
    log::Capture capture;
    start();
    EXPECT_EQ(placed().value().size(), c.kept);
    EXPECT_EQ(baits().size(), c.kept);
    // The whole text is kept as it was, even in the last case, where two of the three records are
    // good and stay in use.
    EXPECT_EQ(store.getString(key + ".bad"), c.text);
    EXPECT_EQ(capture.count(log::Level::error), 1u);
    stop();
  }
}

TEST_F(Baits, AGiftCrateGivesItsBaitsOnceWhenTheBoatComesNear) {
  start();
  frames(2);
  EXPECT_TRUE(slots().empty());
  // The boat was 55 units off along x, out of reach. Now it is 60 - 54 = 6 from the crate, inside
  // the radius of 8.
  boat().setPosition({54, 0, 0});
  frames(1);
  // BaitGiftSystem stands after InventorySystem in the scene's list, so the inventory gets its
  // turn at the gift in a second frame.
  frames(1);
  ASSERT_NE(slot(ItemType::baitSpawnUp), nullptr);
  EXPECT_EQ(count(ItemType::baitSpawnUp).value(), 2);
  EXPECT_TRUE(sea->runtime.graph().find("Hud/Notice")->activeSelf());
  EXPECT_FALSE(sea->runtime.graph().find("Crate")->activeSelf());
  frames(5);
  EXPECT_EQ(count(ItemType::baitSpawnUp).value(), 2);
  // A restart remembers the crate: gone from the sea, nothing given again.
  restart();
  boat().setPosition({60, 0, 0});
  frames(3);
  EXPECT_EQ(count(ItemType::baitSpawnUp).value(), 2);
  EXPECT_FALSE(sea->runtime.graph().find("Crate")->activeSelf());
}

}  // namespace
}  // namespace dh::game
