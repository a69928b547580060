/*
 * Tells the scene loader how to build the bait objects: it ties the field names used in scene data
 * to members of the components and providers, and registers the systems that work on those
 * components. After an object's fields are read, its validate step fills what the scene left
 * empty, mostly from the object itself, so systems meet completed components. The placed-bait list
 * is the one global registered here, and it comes from a custom factory because it may not carry a
 * starting value.
 */
#include "game/baits/baits_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/text.hpp"
#include "game/baits/bait_component.hpp"
#include "game/baits/bait_gift.hpp"
#include "game/baits/bait_system.hpp"
#include "game/baits/baits_placed_list.hpp"

namespace dh::game {

void registerBaitsTypes(SceneTypes& types) {
  types.globalType("baitsList", typeid(BaitsPlacedList),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     // A scene may declare the list but not fill it. The field name is pushed
                     // before failing so that the error points at "value" rather than at the
                     // variable as a whole.
                     if (value != nullptr) {
                       ctx.pushField("value");
                       ctx.fail("the placed baits start empty");
                     }
                     return std::make_unique<BaitsPlacedList>(n, id, saved);
                   });
  types.record<ItemPrefab>("ItemPrefab").field("type", &ItemPrefab::type).field("prefab", &ItemPrefab::prefab);
  types.provider<BaitComponent>("BaitProvider")
      .field("baitType", &BaitComponent::baitType)
      .field("transform", &BaitComponent::transform)
      .field("workEffect", &BaitComponent::workEffect)
      .field("workArea", &BaitComponent::workArea)
      .validate([](BaitComponent& b, SceneObject& self) {
        // A transform named by the scene wins; only an empty one falls back to the provider's own
        // object.
        if (b.transform == nullptr) b.transform = &self.transform();
      });
  // Names bound with field land in InventoryComponent, while ownField names stay on the provider.
  // The two bait templates are provider members because they serve only as input for the validate
  // step below.
  types.provider<InventoryProvider>("InventoryProvider")
      .field("itemGOPrefabs", &InventoryComponent::itemGOPrefabs)
      .field("slotsParent", &InventoryComponent::slotsParent)
      .field("itemSlotPrefabs", &InventoryComponent::itemSlotPrefabs)
      .field("slotSpacing", &InventoryComponent::slotSpacing)
      .ownField("baitItemCoinsPrefab", &InventoryProvider::baitItemCoinsPrefab)
      .ownField("baitItemSpawnPrefab", &InventoryProvider::baitItemSpawnPrefab)
      .validate([](InventoryComponent& inv, SceneObject& self) {
        // A list given by the scene is taken whole and never merged: with one entry for
        // baitCoinsUp, baitSpawnUp gets no entry even if baitItemSpawnPrefab is set.
        if (!inv.itemGOPrefabs.empty()) return;
        // The callback receives the component, not the provider, so the provider holding the two
        // templates has to be looked up on the object.
        const auto* p = self.behaviour<InventoryProvider>();
        if (p == nullptr) return;
        inv.itemGOPrefabs.push_back({buy_types::ItemType::baitCoinsUp, p->baitItemCoinsPrefab});
        inv.itemGOPrefabs.push_back({buy_types::ItemType::baitSpawnUp, p->baitItemSpawnPrefab});
      });
  types.provider<ItemComponent>("ItemProvider")
      .field("itemPrefab", &ItemComponent::itemPrefab)
      .field("itemType", &ItemComponent::type)
      .field("count", &ItemComponent::count)
      .field("transform", &ItemComponent::transform)
      .field("countText", &ItemComponent::countText)
      .validate([](ItemComponent& item, SceneObject& self) {
        if (item.transform == nullptr) item.transform = &self.transform();
      });
  types.provider<BaitGiftComponent>("BaitGiftProvider")
      .field("itemType", &BaitGiftComponent::type)
      .field("count", &BaitGiftComponent::count)
      .field("radius", &BaitGiftComponent::radius)
      .field("key", &BaitGiftComponent::key)
      .field("transform", &BaitGiftComponent::transform)
      .field("notice", &BaitGiftComponent::notice)
      .field("noticeTime", &BaitGiftComponent::noticeTime)
      .validate([](BaitGiftComponent& g, SceneObject& self) {
        if (g.transform == nullptr) g.transform = &self.transform();
        // The object's name stands in for a missing key, so two gifts with the same name share one
        // key unless the scene sets them apart.
        if (g.key.empty()) g.key = self.name();
      });
  ecs::SystemRegistry::add<InventorySystem>("InventorySystem");
  ecs::SystemRegistry::add<BaitSystem>("BaitSystem");
  ecs::SystemRegistry::add<BaitGiftSystem>("BaitGiftSystem");
}

}  // namespace dh::game
