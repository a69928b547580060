#pragma once
// The fish collections: five pages (shrimp, small fish, small enemy fish, big fish, big enemy fish),
// each counting the catches of its kinds of fish towards its levels; a reached level's collect
// button gives its reward and turns its power-up on. docs/baits.md has the table and its reasons.
#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "ecs/entity.hpp"
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/scene/field_reader.hpp"
#include "game/state/currency.hpp"
#include "game/state/stat_types.hpp"

namespace dh {
class SceneObject;
class Transform;
namespace ui {
class Button;
class CanvasGroup;
class Image;
class Text;
class Widget;
}  // namespace ui
}  // namespace dh

namespace dh::game {

inline constexpr int kCollectionPages = 5;

// The collection data of one kind of fish. The first six lists are one entry per level; `fish`
// names the kinds whose catches count for the page (their fishName).
struct Description {
  std::vector<std::int32_t> level;
  std::vector<std::int32_t> targetValue;  // catches needed for each level, rising
  std::vector<std::string> powerUpDescription;
  std::vector<std::string> size;  // the first is shown
  std::vector<std::string> name;  // the first is shown
  std::vector<float> percent;     // data for the power-ups: fishSmall's first is the base's size factor
  std::vector<std::string> fish;
  // Per level: the page's fish are worth this many percent more once the level is taken (added up
  // over the taken levels), and the level's reward of baits.
  std::vector<float> valueBonus;
  std::vector<buy_types::ItemType> rewardItem;
  std::vector<std::int32_t> rewardCount;
};

struct DDECollections {
  Description shrimp;
  Description fishSmall;
  Description fishSmallEnemy;
  Description fishBig;
  Description fishBigEnemy;

  [[nodiscard]] const Description& page(int i) const;
  [[nodiscard]] Description& page(int i);
};

// The page names, as the tabs publish them on collectionEvents.
[[nodiscard]] const char* collectionPageName(int page);

struct CollectionsComponent {
  ui::Widget* alarmMark = nullptr;                // the notification dot on the collections button
  std::vector<ecs::Entity> descriptionProviders;  // the five pages, built at start
  // The saved progress: the level reached per page, the catches counted per page, and per level
  // entry (all pages in page order) whether its reward was taken and its power-up flag.
  ecs::GlobalVariable<std::vector<std::int32_t>>* collectionLevels = nullptr;
  std::vector<ecs::GlobalVariable<std::int32_t>*> counts;
  std::vector<ecs::GlobalVariable<bool>*> doneLevels;
  std::vector<ecs::GlobalVariable<bool>*> boostBools;
  ecs::GlobalEvent<std::string>* collectionEvents = nullptr;  // which page to show
  ecs::GlobalEvent<std::int32_t>* collectLevel = nullptr;     // a collect button: the entry's index
  ecs::GlobalBase* openEvent = nullptr;  // the window opens: the button's pointing hand has done its work
  // What the pages are built from.
  Template pagePrefab;
  Template levelPrefab;
  Template tabPrefab;
  Transform* pagesParent = nullptr;
  Transform* tabsParent = nullptr;
  float tabSpacing = 230.0f;
  float levelSpacing = 130.0f;
};

struct CollectionDescriptionComponent {
  Transform* transform = nullptr;
  ui::Image* buttonImage = nullptr;  // the page's tab
  glm::vec4 chosenColor{0.95f, 0.76f, 0.31f, 1.0f};
  glm::vec4 normalColor{0.73f, 0.77f, 0.81f, 1.0f};
  ui::CanvasGroup* canvasGroup = nullptr;
  ui::Text* fishName = nullptr;
  ui::Text* fishBaseCost = nullptr;
  ui::Text* fishSize = nullptr;
  ui::Text* collectionCurrentLevel = nullptr;
  ui::Text* collectionFishCurrentNextCount = nullptr;
  std::vector<ecs::Entity> levelProviders;
  Transform* levelsParent = nullptr;  // where the level entries are made; the page itself when empty
  std::int32_t page = 0;
};

struct CollectionsLevelComponent {
  ui::Text* level = nullptr;
  ui::Text* description = nullptr;
  ui::Text* collectText = nullptr;
  ui::Button* collectButton = nullptr;
  SceneObject* doneMarker = nullptr;
  ecs::GlobalVariable<bool>* boostBool = nullptr;
  std::int32_t page = 0;
  std::int32_t entry = 0;  // the level entry's place on its page
};

struct CollectionsBtnMarker {};

// How many percent more a fish of this name is worth for the collection levels taken on its page
// (0 when none, or without collections: `window` null). The catch applies it to the fish's value.
[[nodiscard]] float collectionValueBonus(ecs::World& world, ecs::Entity window, const std::string& fishName);

// The base's size factor while the small-fish power-up is on: the first percent value of the
// small-fish page, or `fallback` without collections in the world (or a value that is no size).
[[nodiscard]] float collectionBaseSizeFactor(ecs::World& world, float fallback);

// A catch by the player's boat, for the collections to count; removed by the collections.
struct CollectionCatchComponent {
  std::string fishName;
  std::vector<Cost> cost;
  bool addInCollection = false;
};

}  // namespace dh::game
