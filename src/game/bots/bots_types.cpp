/*
 * Binds the fields of the bot and bot shop components to the names scene files use for them, and
 * puts the catching and delivery systems into the system registry by name. Where a reference can
 * be found on the object that carries the component, a validate hook fills it in, so a scene needs
 * to name it only to point elsewhere.
 */
#include "game/bots/bots_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/nav_agent.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "game/bots/bot_components.hpp"
#include "game/bots/bots_catching_system.hpp"
#include "game/bots/bots_delivery_system.hpp"
#include "game/fishing/fishing_rod_component.hpp"

namespace dh::game {

void registerBotsTypes(SceneTypes& types) {
  // BotPrefab's type field below takes its value from these two names.
  types.enumeration<BotType>("BotType", {{"catcher", BotType::catcher}, {"delivery", BotType::delivery}});
  types.record<BotPrefab>("BotPrefab").field("type", &BotPrefab::type).field("prefab", &BotPrefab::prefab);
  types.provider<BotComponent>("BotProvider")
      .field("botType", &BotComponent::type)  // "type" names the component in scene files
      .field("transform", &BotComponent::transform)
      .field("actionAudio", &BotComponent::actionAudio)
      .field("sellEffect", &BotComponent::sellEffect)
      .field("agent", &BotComponent::agent)
      .field("workRadius", &BotComponent::workRadius)
      .field("_goModel", &BotComponent::_goModel)
      .validate([](BotComponent& b, SceneObject& self) {
        // A transform or agent named in the scene wins; an empty one is looked for on the bot's
        // own object. The agent stays null if that object has no NavAgent.
        if (b.transform == nullptr) b.transform = &self.transform();
        if (b.agent == nullptr) b.agent = self.part<NavAgent>();
        // The animator has no scene field of its own: it follows from the model, so a bot without
        // _goModel gets none here.
        if (b._goModel != nullptr) b._aModelAnim = b._goModel->part<Animator>();
      });
  types.provider<CatcherBotComponent>("CatcherProvider")
      .field("rodTop", &CatcherBotComponent::rodTop)
      .field("rodLine", &CatcherBotComponent::rodLine)
      .field("followRadius", &CatcherBotComponent::followRadius);
  types.provider<DeliveryBotComponent>("DeliveryBotProvider")
      .field("barrels", &DeliveryBotComponent::barrels)
      .field("takeEffect", &DeliveryBotComponent::takeEffect);
  types.provider<BotsShopComponent>("BotsShopProvider")
      .field("transform", &BotsShopComponent::transform)
      .field("botPrefabs", &BotsShopComponent::botPrefabs)
      .validate([](BotsShopComponent& s, SceneObject& self) {
        // As for the bots, the shop's own place stands in when the scene names no other.
        if (s.transform == nullptr) s.transform = &self.transform();
      });
  types.provider<BotsShopMarker>("BotsShopMarkerProvider");
  ecs::SystemRegistry::add<BotsCatchingSystem>("BotsCatchingSystem");
  ecs::SystemRegistry::add<BotsDeliverySystem>("BotsDeliverySystem");
}

}  // namespace dh::game
