/*
 * Connects the fishing code to the scene loader and to the system registry. Each provider chain
 * pairs a field name used in scene data with a member pointer, so the rod, the health bar and the
 * rod ring can be filled in from a scene. The validate callbacks then supply a transform that the
 * data left empty, and the two fishing systems are registered by name.
 */
#include "game/fishing/fishing_types.hpp"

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
#include "game/fishing/catch_effects.hpp"
#include "game/fishing/fishing_rod_component.hpp"
#include "game/fishing/fishing_rod_system.hpp"
#include "game/fishing/fishing_system.hpp"
#include "game/fishing/health_bar_component.hpp"

namespace dh::game {

void registerFishingTypes(SceneTypes& types) {
  using R = FishingRodComponent;
  // handTemplate is bound with ownField because it is a member of FishingRodProvider itself, while
  // the other fields point into FishingRodComponent.
  types.provider<FishingRodProvider>("FishingRodProvider")
      .field("fAnimHandSpeed", &R::fAnimHandSpeed)
      .field("acAnimHandChange", &R::acAnimHandChange)
      .field("rodSound", &R::rodSound)
      .field("transform", &R::transform)
      .field("rodTop", &R::rodTop)
      .field("rodLine", &R::rodLine)
      .field("rodApproachCurve", &R::rodApproachCurve)
      .ownField("handTemplate", &FishingRodProvider::handTemplate)
      .validate([](R& r, SceneObject& self) {
        if (r.transform == nullptr) r.transform = &self.transform();
      });
  // shownPercent, shownCost and shownType are left out: they are run-time caches whose starting
  // values (-1 and -2) mean that nothing has been drawn yet.
  types.provider<HealthBarComponent>("HealthBarProvider")
      .field("slider", &HealthBarComponent::slider)
      .field("percent", &HealthBarComponent::percent)
      .field("PricesText", &HealthBarComponent::PricesText)
      .field("Images", &HealthBarComponent::Images)
      .field("tooBig", &HealthBarComponent::tooBig)
      .field("root", &HealthBarComponent::root)
      .field("ring", &HealthBarComponent::ring)
      .field("height", &HealthBarComponent::height)
      .validate([](HealthBarComponent& b, SceneObject& self) {
        // Only a null root is replaced, so a bar may name another object as the one to move.
        if (b.root == nullptr) b.root = &self.transform();
      });
  types.provider<RodRingComponent>("RodRingProvider")
      .field("startRodsCoord", &RodRingComponent::startRodsCoord)
      .field("endRodsCoord", &RodRingComponent::endRodsCoord)
      .field("scaleRods", &RodRingComponent::scaleRods);
  registerCatchEffectTypes(types);
  ecs::SystemRegistry::add<FishingRodSystem>("FishingRodSystem");
  ecs::SystemRegistry::add<FishingSystem>("FishingSystem");
}

}  // namespace dh::game
