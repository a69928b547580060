#pragma once
// The collections' start (pages built from the data and the saved progress, the button locked
// until the collections tutorial is done) and their frame: catches counted, levels reached,
// rewards taken, pages shown.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/collections/collection_components.hpp"
#include "game/state/buy_events.hpp"

namespace dh::game {

// A system that works when it wakes, as the shop's start does: its scene comes to life in a running
// world, where an initializer would run before the scene's objects have their entities.
class CollectionInitializer : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float) override {}

  static constexpr const char* tutorialKey = "collectionsTutorial";
};

class CollectionSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  BuyItemEventEnum* addItem = nullptr;

  // The page whose fish list names `fishName`, or -1.
  [[nodiscard]] static int pageOf(const DDECollections& data, const std::string& fishName);
  // The level a page stands at with `count` catches: the number of targets reached.
  [[nodiscard]] static int levelFor(const Description& d, std::int32_t count);

 private:
  void count(ecs::Entity window, const CollectionCatchComponent& c);
  void take(ecs::Entity window, int index);
  void showPage(ecs::Entity window, const std::string& name);

  ecs::Filter windows_;
  ecs::Filter catches_;
  ecs::Filter buttons_;
};

// Redraws a page from the saved progress: its count text, its level and its entries' buttons and
// marks; lights the alarm when a reached level waits to be taken. Shared by the start and the frame.
void drawCollectionPage(ecs::World& world, const DDECollections& data, CollectionsComponent& c, ecs::Entity page);
// What a saved list of collection levels may hold: one level per page, each within 0 and its page's
// number of levels (`entries`). Repairs in place; empty when nothing was wrong, else the reasons.
[[nodiscard]] std::string checkCollectionLevels(std::vector<std::int32_t>& levels, const std::vector<int>& entries);
// Whether some reached level of some page has not been taken.
[[nodiscard]] bool collectionRewardWaiting(const DDECollections& data, const CollectionsComponent& c);
// Unlocks the collections button (the tutorial is done) or locks it as in a new game.
void setCollectionsButtonLocked(ecs::World& world, ecs::Entity button, bool locked);

}  // namespace dh::game
