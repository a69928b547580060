// The fish collections on a small window of their own: pages built once from the data and the saved
// progress, catches of the player's boat counted per page, levels reached, rewards taken with their
// power-ups and baits, the alarm mark and the button's lock, and a damaged saved level list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/baits/inventory_components.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/collections/collection_components.hpp"
#include "game/collections/collection_system.hpp"
#include "game/economy/economy_fixture.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/widget_behaviours.hpp"

namespace dh::game {
namespace {

using buy_types::ItemType;

// One page's data as JSON. The level members are read side by side: entry 0 is the first level
// with target 2, bonus 20 and 2 coin baits, entry 1 the second with target 5, bonus 30 and 1 spawn
// bait. Both fish count towards the same page. The arguments go into the text as they are, so they
// must hold no quotes or backslashes.
std::string page(const char* name, const char* fish, const char* second) {
  return std::string(R"({"level": [1, 2], "targetValue": [2, 5], "powerUpDescription": ["Worth 20% more", "Worth 30% more"],
    "size": ["Small"], "name": [")") + name + R"("], "percent": [1.5, 0], "fish": [")" + fish + R"(", ")" + second + R"("],
    "valueBonus": [20, 30], "rewardItem": ["baitCoinsUp", "baitSpawnUp"], "rewardCount": [2, 1]})";
}

// The whole scene as text. Five pages of two levels need 5 saved counts, 10 flags for levels taken
// and 10 for power-ups. The loops write these globals and, next to them, the lists of names the
// window refers to, so both stay in the same order. A flag's number is page * 2 + level, counted
// from 0: done3 is the second level of page 1.
std::string scene() {
  std::string globals = R"(
    {"name": "addItem", "id": "c12a0000000000000000000000000003", "type": "itemEvent"},
    {"name": "useItem", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f7b01", "type": "itemEvent"},
    {"name": "collectionLevels", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f0010", "type": "intList", "value": [0, 0, 0, 0, 0], "saved": true},
    {"name": "collectionEvents", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f0100", "type": "textEvent"},
    {"name": "collectLevel", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f0101", "type": "intEvent"},
    {"name": "openCollections", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f0102", "type": "event"})";
  std::string counts, done, boosts;
  for (int i = 0; i < 5; ++i) {
    // The id ends in 20 + i, giving 20 to 24; the flags below use 30 to 39 and 50 to 59. The
    // ranges do not meet, so no two globals share an id, and the two digits keep these ids at one
    // length.
    globals += ",\n" + std::string(R"({"name": "count)") + std::to_string(i) + R"(", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f00)" +
               std::to_string(20 + i) + R"(", "type": "int", "value": 0, "saved": true})";
    counts += std::string(i ? ", " : "") + "\"count" + std::to_string(i) + "\"";
  }
  for (int k = 0; k < 10; ++k) {
    globals += ",\n" + std::string(R"({"name": "done)") + std::to_string(k) + R"(", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f00)" +
               std::to_string(30 + k) + R"(", "type": "bool", "value": false, "saved": true})";
    globals += ",\n" + std::string(R"({"name": "boost)") + std::to_string(k) + R"(", "id": "d51b7e20a3c94f0e8b6d2a1c9e4f00)" +
               std::to_string(50 + k) + R"(", "type": "bool", "value": false, "saved": true})";
    done += std::string(k ? ", " : "") + "\"done" + std::to_string(k) + "\"";
    boosts += std::string(k ? ", " : "") + "\"boost" + std::to_string(k) + "\"";
  }
  // InventorySystem is in the list so that reward baits are really counted, and it stands before
  // CollectionSystem. The tests number the five pages from shrimp as 0 to fishBigEnemy as 4. The
  // badge, the finger and the done mark start inactive, so a test that finds one shown knows that
  // a system turned it on.
  return R"({"scene": "collections", "globals": [)" + globals + R"(],
  "systems": ["InventorySystem", "CollectionInitializer", "CollectionSystem"],
  "objects": [
    {"name": "Boat", "components": [{"type": "BoatProvider"}]},
    {"name": "Hud", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}], "children": [
      {"name": "Inventory", "components": [{"type": "Widget"}, {"type": "InventoryProvider", "slotsParent": ".", "itemSlotPrefabs": ["CoinSlot", "SpawnSlot"]}]},
      {"name": "Button", "components": [{"type": "Widget", "kinds": ["image", "button"]}, {"type": "CollectionsBtnProvider", "button": ".", "btnImage": ".", "finger": "./Finger"}],
       "children": [{"name": "Label", "components": [{"type": "Widget", "kinds": ["text"], "text": "Collection"}]},
                    {"name": "Badge", "components": [{"type": "Widget", "kinds": ["image"], "active": false}]},
                    {"name": "Finger", "components": [{"type": "Widget", "kinds": ["text"], "active": false}]}]},
      {"name": "Window", "components": [{"type": "Widget"},
        {"type": "DDECollectionsProvider", "shrimp": )" + page("Shrimp", "Sprat", "Minnow") + R"(, "fishSmall": )" + page("Small fish", "Herring", "Perch") +
         R"(, "fishSmallEnemy": )" + page("Small biters", "Grouper", "Pike") + R"(, "fishBig": )" + page("Big fish", "Tuna", "Marlin") +
         R"(, "fishBigEnemy": )" + page("Big biters", "Shark", "Barracuda") + R"(},
        {"type": "CollectionsProvider", "alarmMark": "Hud/Button/Badge", "collectionLevels": "collectionLevels", "counts": [)" + counts +
         R"(], "doneLevels": [)" + done + R"(], "boostBools": [)" + boosts + R"(], "collectionEvents": "collectionEvents",
         "collectLevel": "collectLevel", "openEvent": "openCollections", "pagePrefab": "Page", "levelPrefab": "Level", "tabPrefab": "Tab",
         "pagesParent": "./Pages", "tabsParent": "./Tabs"}],
       "children": [{"name": "Pages", "components": [{"type": "Widget"}]}, {"name": "Tabs", "components": [{"type": "Widget"}]}]}
    ]}
  ],
  "templates": [
    {"name": "CoinSlot", "components": [{"type": "Widget"}, {"type": "ItemProvider", "itemType": "baitCoinsUp"}]},
    {"name": "SpawnSlot", "components": [{"type": "Widget"}, {"type": "ItemProvider", "itemType": "baitSpawnUp"}]},
    {"name": "Tab", "components": [{"type": "Widget", "kinds": ["image", "button"]}], "children": [{"name": "Label", "components": [{"type": "Widget", "kinds": ["text"]}]}]},
    {"name": "Page", "components": [{"type": "Widget", "kinds": ["canvasGroup"]},
      {"type": "CollectionDescriptionProvider", "canvasGroup": ".", "fishName": "./Name", "fishSize": "./Size", "fishBaseCost": "./Bonus",
       "collectionCurrentLevel": "./Level", "collectionFishCurrentNextCount": "./Count", "levelsParent": "./Levels"}],
     "children": [{"name": "Name", "components": [{"type": "Widget", "kinds": ["text"]}]}, {"name": "Size", "components": [{"type": "Widget", "kinds": ["text"]}]},
                  {"name": "Bonus", "components": [{"type": "Widget", "kinds": ["text"]}]}, {"name": "Level", "components": [{"type": "Widget", "kinds": ["text"]}]},
                  {"name": "Count", "components": [{"type": "Widget", "kinds": ["text"]}]}, {"name": "Levels", "components": [{"type": "Widget"}]}]},
    {"name": "Level", "components": [{"type": "Widget"},
      {"type": "CollectionLevelProvider", "level": "./Level", "description": "./Description", "collectText": "./Collect/Text", "collectButton": "./Collect", "doneMarker": "./Done"}],
     "children": [{"name": "Level", "components": [{"type": "Widget", "kinds": ["text"]}]}, {"name": "Description", "components": [{"type": "Widget", "kinds": ["text"]}]},
                  {"name": "Collect", "components": [{"type": "Widget", "kinds": ["image", "button"]}], "children": [{"name": "Text", "components": [{"type": "Widget", "kinds": ["text"]}]}]},
                  {"name": "Done", "components": [{"type": "Widget", "kinds": ["text"], "active": false}]}]}
  ]
})";
}

// Runs the window over a store that a restart keeps. The helpers search the current world at each
// call and need a started scene; what they return must not be held over a restart.
struct Collections : ::testing::Test, testing::RestartableScene {
  Collections() : RestartableScene("collections.json", scene()) { app::registerContentTypes(); }

  void TearDown() override { stop(); }
  ecs::Entity windowEntity() { return world().filter().with<CollectionsComponent>().build().first(); }
  CollectionsComponent& window() { return world().get<CollectionsComponent>(windowEntity()); }
  CollectionDescriptionComponent& pageAt(int i) {
    return world().get<CollectionDescriptionComponent>(window().descriptionProviders.at(static_cast<std::size_t>(i)));
  }
  CollectionsLevelComponent& entry(int pageIndex, int j) {
    return world().get<CollectionsLevelComponent>(pageAt(pageIndex).levelProviders.at(static_cast<std::size_t>(j)));
  }
  BtnComponent& button() { return world().get<BtnComponent>(world().filter().with<BtnComponent, CollectionsBtnMarker>().build().first()); }
  bool alarm() { return window().alarmMark->activeSelf; }
  // Puts n catches into the world as entities of their own and runs one frame, so they are counted
  // together. Later frames do not count them again: a single Herring still shows 1 after the frame
  // with the Cod.
  void catchFish(const std::string& name, int n, float money = 10.0f) {
    for (int i = 0; i < n; ++i)
      world().add<CollectionCatchComponent>(world().create(), CollectionCatchComponent{name, {{Currency::Type::Money, money}}, true});
    frames(1);
  }
  // The index is the flag number, page * 2 + level. The second frame is for the baits:
  // InventorySystem has its turn before CollectionSystem, so it gets to a reward published in the
  // first frame one frame later.
  void collect(int index) {
    requiredGlobal<ecs::GlobalEvent<std::int32_t>>(world(), "collectLevel").publish(index);
    frames(2);
  }
  int itemCount(ItemType t) { return (*sea->variables.itemCurrentLevel.find(t))->value(); }
  bool flag(const std::string& name) { return requiredGlobal<ecs::GlobalVariable<bool>>(world(), name).value(); }
};

TEST_F(Collections, FivePagesAreBuiltOnceFromTheDataAndTheFirstIsShown) {
  start();
  ASSERT_EQ(window().descriptionProviders.size(), 5u);
  const char* names[] = {"Shrimp", "Small fish", "Small biters", "Big fish", "Big biters"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(pageAt(i).fishName->text, names[i]);
    EXPECT_EQ(pageAt(i).fishSize->text, "Small");
    EXPECT_EQ(pageAt(i).collectionCurrentLevel->text, "0");
    // Shown as the fish caught over the target of the next level, here 0 of 2.
    EXPECT_EQ(pageAt(i).collectionFishCurrentNextCount->text, "0/2");
    ASSERT_EQ(pageAt(i).levelProviders.size(), 2u);
    EXPECT_EQ(entry(i, 1).level->text, "2");
    EXPECT_EQ(entry(i, 0).description->text, "Worth 20% more");
    EXPECT_FALSE(entry(i, 0).collectButton->interactable);
    // All five pages exist at once; those not shown have alpha 0.
    EXPECT_EQ(pageAt(i).canvasGroup->alpha, i == 0 ? 1.0f : 0.0f);
  }
  EXPECT_FALSE(alarm());
  restart();
  EXPECT_EQ(window().descriptionProviders.size(), 5u);
  // Counts the pages in the world as well, since pages built twice would not show in the window's
  // own list if that list were replaced.
  EXPECT_EQ(world().filter().with<CollectionDescriptionComponent>().build().size(), 5u);
}

TEST_F(Collections, WithoutTheTutorialKeyTheButtonIsLockedAndTheFirstLevelUnlocksIt) {
  start();
  EXPECT_FALSE(button().button->interactable);
  EXPECT_FALSE(button().btnImage->enabled);
  // Child 0 is the Label in the scene, hidden while the button is locked.
  EXPECT_FALSE(isShown(&button().transform->child(0)->object()));
  // One of the two fish needed: no level, so the lock holds. The Minnow is on the same page and
  // makes it 2 of 2, and reaching that first level sets the key.
  catchFish("Sprat", 1);
  EXPECT_FALSE(button().button->interactable);
  EXPECT_EQ(store.getInt(CollectionInitializer::tutorialKey, 0), 0);
  catchFish("Minnow", 1);
  EXPECT_EQ(store.getInt(CollectionInitializer::tutorialKey, 0), 1);
  EXPECT_TRUE(button().button->interactable);
  EXPECT_TRUE(isShown(button().finger));
  // Opening the window puts the hand away.
  requiredGlobal<ecs::GlobalSignal>(world(), "openCollections").publish();
  frames(1);
  EXPECT_FALSE(isShown(button().finger));
  // The key is in the store, so the button is open from the start of the next run.
  restart();
  EXPECT_TRUE(button().button->interactable);
}

TEST_F(Collections, CatchesCountOnTheirOwnPageAndALevelReachedLightsTheAlarmUntilTaken) {
  start();
  catchFish("Herring", 1);
  catchFish("Cod", 3);  // no page of its own
  EXPECT_EQ(pageAt(1).collectionFishCurrentNextCount->text, "1/2");
  EXPECT_EQ(pageAt(0).collectionFishCurrentNextCount->text, "0/2");
  // Second catch on page 1: the target of 2 is met, the level goes to 1 and the count now runs
  // towards 5.
  catchFish("Perch", 1);
  EXPECT_EQ(pageAt(1).collectionCurrentLevel->text, "1");
  EXPECT_EQ(pageAt(1).collectionFishCurrentNextCount->text, "2/5");
  EXPECT_TRUE(entry(1, 0).collectButton->interactable);
  EXPECT_FALSE(entry(1, 1).collectButton->interactable);
  EXPECT_TRUE(alarm());
  EXPECT_FALSE(isShown(entry(1, 0).doneMarker));

  // Taking it: done mark, button off, power-up on, its baits in the inventory, the alarm out.
  collect(2);
  EXPECT_TRUE(isShown(entry(1, 0).doneMarker));
  EXPECT_FALSE(entry(1, 0).collectButton->interactable);
  EXPECT_TRUE(flag("boost2"));
  EXPECT_TRUE(flag("done2"));
  EXPECT_FALSE(flag("boost3"));
  EXPECT_EQ(itemCount(ItemType::baitCoinsUp), 2);
  EXPECT_FALSE(alarm());
  // A second press gives nothing more.
  collect(2);
  // Still the 2 baits of the first reward; paying again would make it 4.
  EXPECT_EQ(itemCount(ItemType::baitCoinsUp), 2);
  // A level not reached gives nothing.
  collect(3);
  // Flag 3 is the second level of page 1, whose target of 5 is still ahead of the 2 fish caught.
  EXPECT_FALSE(flag("done3"));

  // The last level: the count alone, without a target.
  catchFish("Herring", 3);
  // 2 + 3 = 5 meets the second target. Past it the count goes on, as the 6 below shows.
  EXPECT_EQ(pageAt(1).collectionCurrentLevel->text, "2");
  EXPECT_EQ(pageAt(1).collectionFishCurrentNextCount->text, "5");
  catchFish("Herring", 1);
  EXPECT_EQ(pageAt(1).collectionFishCurrentNextCount->text, "6");
  // The second level is reached and not taken, so the mark is lit again.
  EXPECT_TRUE(alarm());

  // All of it comes back after a restart, drawn the same way.
  restart();
  EXPECT_EQ(pageAt(1).collectionCurrentLevel->text, "2");
  EXPECT_EQ(pageAt(1).collectionFishCurrentNextCount->text, "6");
  EXPECT_TRUE(isShown(entry(1, 0).doneMarker));
  EXPECT_FALSE(entry(1, 0).collectButton->interactable);
  EXPECT_TRUE(entry(1, 1).collectButton->interactable);
  // The mark is lit without a new catch, so it has to be worked out again from the saved levels
  // and the flags of those taken.
  EXPECT_TRUE(alarm());
}

TEST_F(Collections, TheLevelsTakenOnAPageMakeItsFishWorthMore) {
  start();
  const ecs::Entity w = windowEntity();
  EXPECT_EQ(collectionValueBonus(world(), w, "Sprat"), 0.0f);
  // Five fish in one frame pass both targets, 2 and 5, so flags 0 and 1 can both be taken below.
  catchFish("Sprat", 5);
  collect(0);
  // The second level is reached too but not taken, and adds nothing: 20, not 50.
  EXPECT_EQ(collectionValueBonus(world(), w, "Sprat"), 20.0f);
  // The bonus is the page's, so the other fish on it gets the same.
  EXPECT_EQ(collectionValueBonus(world(), w, "Minnow"), 20.0f);
  EXPECT_EQ(pageAt(0).fishBaseCost->text, "+20%");
  collect(1);
  EXPECT_EQ(collectionValueBonus(world(), w, "Sprat"), 50.0f);  // the taken levels add up
  EXPECT_EQ(pageAt(0).fishBaseCost->text, "+50%");
  EXPECT_EQ(collectionValueBonus(world(), w, "Pike"), 0.0f);     // another page
  EXPECT_EQ(collectionValueBonus(world(), w, "Cod"), 0.0f);      // no page
  // A null entity stands for no window and gives 0 too.
  EXPECT_EQ(collectionValueBonus(world(), ecs::Entity{}, "Sprat"), 0.0f);
}

// What remains of a list depends on the damage. A text that is no list, or one of the wrong
// length, gives nothing, so [1,2] shows 0 and not 1. In a list of the right length a level too
// high is brought down to the number the page has, so 7 becomes 2, while -1 shows as 0.
TEST_F(Collections, ADamagedLevelListStartsTheCollectionsWithoutItAndKeepsItAside) {
  const std::string key = std::string(ecs::kSavedGlobalKeyPrefix) + "d51b7e20a3c94f0e8b6d2a1c9e4f0010";
  // shrimpLevel is what page 0 has to show, the page the first number of the list is for.
  struct Case {
    const char* what;
    const char* text;
    const char* shrimpLevel;
  };
  const Case cases[] = {
      {"not a list", "[1,2", "0"},
      {"too few pages", "[1,2]", "0"},
      {"a level beyond the page", "[7,0,0,0,0]", "2"},
      {"a level below 0", "[-1,0,0,0,0]", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the counts, flags and set-aside text of the case before, so the level shown comes
    // from this case's text alone.
    store.deleteAll();
    setStore(&store);
    store.setString(key, c.text);
    // Made before start(), because the error is logged while the saved list is read.
    log::Capture capture;
    start();
    EXPECT_EQ(pageAt(0).collectionCurrentLevel->text, c.shrimpLevel);
    // Kept as it was written, also when the list stays in use with a level changed.
    EXPECT_EQ(store.getString(key + ".bad"), c.text);
    EXPECT_EQ(capture.count(log::Level::error), 1u);
    stop();
  }
}

}  // namespace
}  // namespace dh::game
