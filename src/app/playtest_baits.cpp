// The playtest bot's baits and collections: a coin bait dropped where the bot fishes a spawner, a
// spawn bait likewise once it has one, and each collection level's reward taken from the window.
// Only clicks: the inventory's slots, the collections button, a page's tab and its collect button.
#include "app/playtest_bot.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "game/baits/bait_component.hpp"
#include "game/baits/inventory_components.hpp"
#include "game/collections/collection_components.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/framework/widget_behaviours.hpp"

namespace dh::app::playtest {

namespace {
// Close enough to a spawner that a bait dropped here covers it (a bait's radius is 20 at level 0).
constexpr float baitSpawnerDistance = 12.0f;

bool clickWidget(input::InputSystem& input, ui::Widget* w) {
  if (w == nullptr || !w->activeInHierarchy()) return false;
  const glm::vec2 centre = w->screenRect().center();
  input.injectPointerDown(centre);
  input.injectPointerUp(centre);
  return true;
}
}  // namespace

bool Bot::baits(const Seen& seen) {
  if (now_ < baitNext_) return false;
  baitNext_ = now_ + 2.0;
  ecs::World& w = runtime_.world();
  if (!firstBait_)
    w.each<game::ItemComponent>(w.filter().with<game::ItemComponent>().build(), [&](ecs::Entity, game::ItemComponent& item) {
      if (!firstBait_ && item.count != nullptr && item.count->value() > 0) {
        firstBait_ = now_;
        add("baitInHand", std::string(game::itemTypeName(item.type)));
      }
    });
  if (goal_ != Goal::fish) return false;
  // One bait of a kind at a time: a second one on the same spawners adds nothing.
  bool coinPlaced = false, spawnPlaced = false;
  w.each<game::BaitComponent>(w.filter().with<game::BaitComponent>().build(), [&](ecs::Entity, game::BaitComponent& b) {
    coinPlaced = coinPlaced || b.baitType == game::buy_types::ItemType::baitCoinsUp;
    spawnPlaced = spawnPlaced || b.baitType == game::buy_types::ItemType::baitSpawnUp;
  });
  if (coinPlaced && spawnPlaced) return false;
  // Where it pays: by a spawner with fish the rods can take.
  bool bySpawner = false;
  w.each<game::FishSpawnerComponent>(w.filter().with<game::FishSpawnerComponent>().build(),
                                     [&](ecs::Entity, game::FishSpawnerComponent& s) {
                                       if (s.transform == nullptr) return;
                                       const glm::vec3 p = s.transform->position();
                                       bySpawner = bySpawner || glm::distance(glm::vec2(p.x, p.z), seen.boat) < baitSpawnerDistance;
                                     });
  if (!bySpawner) return false;
  bool dropped = false;
  w.each<game::ItemComponent>(w.filter().with<game::ItemComponent>().build(), [&](ecs::Entity, game::ItemComponent& item) {
    if (dropped || item.transform == nullptr || item.count == nullptr || item.count->value() <= 0) return;
    const bool coin = item.type == game::buy_types::ItemType::baitCoinsUp;
    if ((coin && coinPlaced) || (!coin && spawnPlaced)) return;
    if (!clickWidgetOf(item.transform->object())) return;
    dropped = true;
    ++baitsPlaced_;
    add("bait", coin ? "coin" : "spawn");
  });
  return dropped;
}

bool Bot::collections(const Seen&) {
  ecs::World& w = runtime_.world();
  const ecs::Entity window = w.filter().with<game::CollectionsComponent, game::InitializedMarker>().build().first();
  if (!window) return false;
  game::CollectionsComponent& c = w.get<game::CollectionsComponent>(window);
  if (!firstCollectionLevel_ && c.collectionLevels != nullptr)
    for (std::int32_t l : c.collectionLevels->value())
      if (l > 0) {
        firstCollectionLevel_ = now_;
        add("collection", "first level");
        break;
      }
  if (collect_ == Collect::closed) {
    if (now_ < collectNext_ || shop_ != Shop::closed || bank_ != Bank::closed) return false;
    if (c.alarmMark == nullptr || !c.alarmMark->activeInHierarchy()) return false;
    if (!click("CollectionsButton")) {
      collectNext_ = now_ + 5.0;
      return false;
    }
    collect_ = Collect::open;
    collectStep_ = now_ + 0.6;
    return true;
  }
  if (now_ < collectStep_) return true;
  // The first page with a reward waiting: its tab, then its collect button.
  for (ecs::Entity pe : c.descriptionProviders) {
    game::CollectionDescriptionComponent& page = w.get<game::CollectionDescriptionComponent>(pe);
    for (ecs::Entity le : page.levelProviders) {
      game::CollectionsLevelComponent& level = w.get<game::CollectionsLevelComponent>(le);
      if (level.collectButton == nullptr || !level.collectButton->interactable) continue;
      if (page.canvasGroup != nullptr && page.canvasGroup->alpha < 1.0f) {
        if (page.buttonImage != nullptr) clickWidget(input_, page.buttonImage->owner);
      } else if (clickWidget(input_, level.collectButton->owner)) {
        ++collectionRewards_;
        add("collectionReward", game::collectionPageName(page.page));
      }
      collectStep_ = now_ + 0.5;
      return true;
    }
  }
  click("CollectionsWindow/Panel/Close");
  collect_ = Collect::closed;
  collectNext_ = now_ + 10.0;
  return true;
}

}  // namespace dh::app::playtest
