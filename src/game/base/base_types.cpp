/*
 * Makes the base's objects available to scene data and registers the systems behind them. Members
 * of a component are bound with field and members of the provider itself with ownField, so the
 * split below shows which values reach the entity and which stay with the scene object. The
 * providers feed the systems registered at the end: contacts and markers they put on entities are
 * what those systems filter for.
 */
#include "game/base/base_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/line_renderer.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/base/base_provider.hpp"
#include "game/base/sell_system.hpp"

namespace dh::game {

void registerBaseTypes(SceneTypes& types) {
  // The references and normal sizes go to BaseComponent, where systems can read them; the signal,
  // variables, sound, trigger and canvas remain on BaseProvider, whose trigger callbacks and
  // resize use them.
  types.provider<BaseProvider>("BaseProvider")
      .field("transform", &BaseComponent::transform)
      .field("animator", &BaseComponent::animator)
      .field("coins", &BaseComponent::coins)
      .field("fertilizer", &BaseComponent::fertilizer)
      .field("normalTriggerSize", &BaseComponent::normalTriggerSize)
      .field("normalCanvasSize", &BaseComponent::normalCanvasSize)
      .ownField("sell", &BaseProvider::sell)
      .ownField("fishSmallBoost1", &BaseProvider::fishSmallBoost1)
      .ownField("currentCargo", &BaseProvider::currentCargo)
      .ownField("coinsEarned", &BaseProvider::coinsEarned)
      .ownField("fertilizerEarned", &BaseProvider::fertilizerEarned)
      .ownField("sellSound", &BaseProvider::sellSound)
      .ownField("trigger", &BaseProvider::trigger)
      .ownField("canvas", &BaseProvider::canvas)
      .ownField("boostedSizeFactor", &BaseProvider::boostedSizeFactor)
      .validate([](BaseComponent& b, SceneObject& self) {
        if (b.transform == nullptr) b.transform = &self.transform();
      });
  // The marker has no data, so there are no fields to bind; its presence on the entity is all it
  // says.
  types.provider<BaseMarker>("BaseMarkerProvider");
  // This is a plain behaviour without a component, so field binds its own members directly.
  types.behaviour<FillCargoToContin>("FillCargoToContin")
      .field("currentCargo", &FillCargoToContin::currentCargo)
      .field("gate", &FillCargoToContin::gate)
      .field("maxStartSize", &FillCargoToContin::maxStartSize);
  // ShopBtnMarker does not appear here because ShopBtnProvider adds it when it provides the
  // entity.
  types.provider<ShopBtnProvider>("ShopBtnProvider")
      .field("button", &BtnComponent::button)
      .field("btnImage", &BtnComponent::btnImage)
      .field("transform", &BtnComponent::transform)
      .field("finger", &BtnComponent::finger)
      .validate([](BtnComponent& b, SceneObject& self) {
        // SellSystem reveals the first child of this transform, so an empty one falls back to the
        // button's own object.
        if (b.transform == nullptr) b.transform = &self.transform();
      });
  types.provider<ColliderProvider>("ColliderProvider").field("collider", &ColliderComponent::collider);
  // Shares ColliderComponent with the provider above and adds one tag, which an object must equal
  // exactly to be reported.
  types.provider<ColliderTagProvider>("ColliderTagProvider")
      .field("collider", &ColliderComponent::collider)
      .ownField("allowedTag", &ColliderTagProvider::allowedTag);
  ecs::SystemRegistry::add<SellSystem>("SellSystem");
  ecs::SystemRegistry::add<BaseColliderTriggerSystem>("BaseColliderTriggerSystem");
  ecs::SystemRegistry::add<DeliverySystem>("DeliverySystem");
}

}  // namespace dh::game
