/*
 * Reduces the boat's frozen efficiency to one strength c between 0 and 1 and drives the fog, the
 * snow, the hull's rim and the screen overlay from it, so they change together. onAwake builds the
 * filters and onUpdate does the rest. Until a boat, an UpdateTemperatureRequest and a splash
 * entity all exist, onUpdate returns early and the effects stay as they were last set.
 */
#include "game/winter/boat_coldness_visual_system.hpp"

#include <algorithm>
#include <cmath>

#include "ecs/world.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/balance.hpp"
#include "game/winter/winter_boat.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::game {

void BoatColdnessVisualSystem::onAwake() {
  ecs::World& w = world();
  boats_ = winterBoatFilter(w);
  requests_ = w.filter().with<UpdateTemperatureRequest>().build();
  splashes_ = w.filter().with<ColdSplashComponent>().build();
}

void BoatColdnessVisualSystem::onUpdate(float) {
  if (boats_.empty() || requests_.empty() || splashes_.empty()) return;
  ecs::World& w = world();
  BoatComponent& boat = w.get<BoatComponent>(boats_.first());
  const ColdParameters cold = coldParameters();
  const float e = cold.valid() ? Balance::GetFrozenEfficiency(boatCold(boat), cold.capacity) : 1.0f;
  // Full strength comes at efficiency 0.2, as (1 - 0.2) x 1.25 = 1. At 0.6 c is 0.5 and the
  // squared time rates below come to 50 x 0.25 = 12.5. Invalid parameters give e = 1, so c is 0.
  const float c = std::min(1.0f, (1.0f - e) * 1.25f);

  if (ParticleEmitter* fog = boat.coldFogEffect) {
    fog->rateOverTimeMultiplier = 50.0f * c * c;
    fog->rateOverDistanceMultiplier = c;
    // A level of 3 gives a fog scale of 0.6.
    const float size = std::trunc(attributeValue(AttributeId::boatEvolutionLvl)) * 0.1f + 0.3f;
    Transform& t = fog->object().transform();
    if (t.localScale() != glm::vec3(size)) t.setLocalScale(glm::vec3(size));
  }
  if (ParticleEmitter* snow = boat.coldSnowEffect) {
    snow->rateOverTimeMultiplier = 50.0f * c * c;
    snow->rateOverDistanceMultiplier = c;
  }
  // Both pointers change together, so a boat that loses its mesh also drops the old material.
  if (boat.boatMesh != mesh_) {
    mesh_ = boat.boatMesh;
    rim_ = mesh_ != nullptr ? mesh_->object().part<Material>() : nullptr;
  }
  if (rim_ != nullptr) {
    glm::vec4 rim = rim_->getColor("_RimColor");
    if (rim.a != c) {
      rim.a = c;
      rim_->setColor("_RimColor", rim);
    }
  }
  if (ui::CanvasGroup* overlay = w.get<ColdSplashComponent>(splashes_.first()).canvasGroup) {
    const float alpha = std::max(0.0f, c - 0.25f);  // invisible up to c = 0.25
    if (overlay->alpha != alpha) overlay->alpha = alpha;
  }
}

}  // namespace dh::game
