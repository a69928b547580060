/*
 * Makes the collections known to the scene types: an integer list as a global variable type, the
 * level data, the component providers and the two systems. Each registration ties a string to a
 * C++ type or member, and it is the string that names it in the registry. Renaming a member in C++
 * therefore leaves scene data valid, while changing a string breaks data that uses it. The types
 * go to the SceneTypes passed in, the systems to the static SystemRegistry.
 */
#include "game/collections/collections_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/collections/collection_components.hpp"
#include "game/collections/collection_system.hpp"
#include "game/framework/widget_behaviours.hpp"

namespace dh::game {

namespace {
// Adds CollectionsBtnMarker beside the ordinary BtnComponent, so a filter can tell the collections
// button from other entities that carry a BtnComponent.
class CollectionsBtnProvider : public Provider<BtnComponent> {
 public:
  // Copies as its own class. A copy made as plain Provider<BtnComponent> would still supply the
  // component but lose the marker added in provide.
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<CollectionsBtnProvider>(*this);
  }
  void provide(ecs::World& world, ecs::Entity entity) override {
    // The base call puts the component on the entity; the override extends it rather than
    // replacing it, so dropping this call would leave a marked entity without its button data.
    Provider<BtnComponent>::provide(world, entity);
    world.add<CollectionsBtnMarker>(entity);
  }
};
}  // namespace

void registerCollectionsTypes(SceneTypes& types) {
  types.globalType("intList", typeid(ecs::GlobalVariable<std::vector<std::int32_t>>),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     std::vector<std::int32_t> initial;
                     // A declaration without a value is allowed and gives an empty list, so code
                     // using such a variable must cope with fewer entries than there are pages.
                     if (value != nullptr) {
                       // The push and the pop must stay paired around the read, so that ctx is
                       // handed back in the state it came in.
                       ctx.pushField("value");
                       readValue(*value, initial, ctx);
                       ctx.popField();
                     }
                     return std::make_unique<ecs::GlobalVariable<std::vector<std::int32_t>>>(n, id, initial, saved);
                   });
  types.record<Description>("Description")
      .field("level", &Description::level)
      .field("targetValue", &Description::targetValue)
      .field("powerUpDescription", &Description::powerUpDescription)
      .field("size", &Description::size)
      .field("name", &Description::name)
      .field("percent", &Description::percent)
      .field("fish", &Description::fish)
      .field("valueBonus", &Description::valueBonus)
      .field("rewardItem", &Description::rewardItem)
      .field("rewardCount", &Description::rewardCount);
  types.provider<DDECollections>("DDECollectionsProvider")
      .field("shrimp", &DDECollections::shrimp)
      .field("fishSmall", &DDECollections::fishSmall)
      .field("fishSmallEnemy", &DDECollections::fishSmallEnemy)
      .field("fishBig", &DDECollections::fishBig)
      .field("fishBigEnemy", &DDECollections::fishBigEnemy);
  types.provider<CollectionsComponent>("CollectionsProvider")
      .field("alarmMark", &CollectionsComponent::alarmMark)
      .field("collectionLevels", &CollectionsComponent::collectionLevels)
      .field("counts", &CollectionsComponent::counts)
      .field("doneLevels", &CollectionsComponent::doneLevels)
      .field("boostBools", &CollectionsComponent::boostBools)
      .field("collectionEvents", &CollectionsComponent::collectionEvents)
      .field("collectLevel", &CollectionsComponent::collectLevel)
      .field("openEvent", &CollectionsComponent::openEvent)
      .field("pagePrefab", &CollectionsComponent::pagePrefab)
      .field("levelPrefab", &CollectionsComponent::levelPrefab)
      .field("tabPrefab", &CollectionsComponent::tabPrefab)
      .field("pagesParent", &CollectionsComponent::pagesParent)
      .field("tabsParent", &CollectionsComponent::tabsParent)
      .field("tabSpacing", &CollectionsComponent::tabSpacing)
      .field("levelSpacing", &CollectionsComponent::levelSpacing);
  types.provider<CollectionDescriptionComponent>("CollectionDescriptionProvider")
      .field("transform", &CollectionDescriptionComponent::transform)
      .field("buttonImage", &CollectionDescriptionComponent::buttonImage)
      .field("chosenColor", &CollectionDescriptionComponent::chosenColor)
      .field("normalColor", &CollectionDescriptionComponent::normalColor)
      .field("canvasGroup", &CollectionDescriptionComponent::canvasGroup)
      .field("fishName", &CollectionDescriptionComponent::fishName)
      .field("fishBaseCost", &CollectionDescriptionComponent::fishBaseCost)
      .field("fishSize", &CollectionDescriptionComponent::fishSize)
      .field("collectionCurrentLevel", &CollectionDescriptionComponent::collectionCurrentLevel)
      .field("collectionFishCurrentNextCount", &CollectionDescriptionComponent::collectionFishCurrentNextCount)
      .field("levelsParent", &CollectionDescriptionComponent::levelsParent)
      .validate([](CollectionDescriptionComponent& d, SceneObject& self) {
        // Runs on the filled component: a transform named in the data is kept, and an omitted one
        // falls back to the object that holds the provider.
        if (d.transform == nullptr) d.transform = &self.transform();
      });
  types.provider<CollectionsLevelComponent>("CollectionLevelProvider")
      .field("level", &CollectionsLevelComponent::level)
      .field("description", &CollectionsLevelComponent::description)
      .field("collectText", &CollectionsLevelComponent::collectText)
      .field("collectButton", &CollectionsLevelComponent::collectButton)
      .field("doneMarker", &CollectionsLevelComponent::doneMarker)
      .field("boostBool", &CollectionsLevelComponent::boostBool);
  // The fields are those of BtnComponent, yet the registered type is the derived provider;
  // registering Provider<BtnComponent> here would compile just as well but leave the button
  // unmarked.
  types.provider<CollectionsBtnProvider>("CollectionsBtnProvider")
      .field("button", &BtnComponent::button)
      .field("btnImage", &BtnComponent::btnImage)
      .field("transform", &BtnComponent::transform)
      .field("finger", &BtnComponent::finger)
      .validate([](BtnComponent& b, SceneObject& self) {
        // Same fallback as for the description page: without an explicit transform the button uses
        // its own.
        if (b.transform == nullptr) b.transform = &self.transform();
      });
  // The string is the name the registry knows the system by, so it has to match the name used to
  // ask for it.
  ecs::SystemRegistry::add<CollectionInitializer>("CollectionInitializer");
  ecs::SystemRegistry::add<CollectionSystem>("CollectionSystem");
}

}  // namespace dh::game
