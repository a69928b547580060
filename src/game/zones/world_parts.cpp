#include "game/zones/world_parts.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "ecs/global.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "game/boat/boat_component.hpp"

namespace dh::game {

namespace {
// A few things may lie on the line before the building (a fish, the boat): the cast goes on past
// each of them, this many times at most.
constexpr int kMaxHitsAlongTheView = 6;
const glm::vec4 kDetechedColor{1.0f, 1.0f, 1.0f, kDetechedAlpha};

bool isBuilding(const SceneHit& hit) {
  const std::string& tag = hit.collider != nullptr && !hit.collider->tag.empty() ? hit.collider->tag : hit.object->tag;
  return tag == "Building";
}
}  // namespace

void BuildingAlphaDetech::update() {
  const ScenePhysics* physics = graph().physics();
  if (physics == nullptr) return;
  const Transform& camera = transform();
  const glm::vec3 from = camera.position();
  const glm::vec3 look = camera.forward();
  // The middle of the screen is where the camera's forward line meets the sea (y = 0); a camera
  // that looks level or up sees no sea there.
  if (!(look.y < -1e-4f) || !(from.y > 0.0f)) return;
  const glm::vec3 to = from + look * (-from.y / look.y);
  glm::vec3 start = from;
  for (int i = 0; i < kMaxHitsAlongTheView; ++i) {
    const SceneHit hit = physics->lineCast(start, to);
    if (!hit) return;
    if (isBuilding(hit)) {
      detech(*hit.object);
      return;
    }
    // On past what was hit: a little beyond the point, towards the middle of the view.
    const glm::vec2 rest(to.x - hit.point.x, to.z - hit.point.z);
    const float left = glm::length(rest);
    if (left < 0.05f) return;
    const glm::vec2 step = rest / left * 0.05f;
    start = glm::vec3(hit.point.x + step.x, hit.point.y, hit.point.z + step.y);
  }
}

void BuildingAlphaDetech::detech(SceneObject& building) {
  Material* material = building.part<Material>();
  Visual* visual = building.part<Visual>();
  const bool done = (material == nullptr || material->getColor() == kDetechedColor) &&
                    (visual == nullptr || visual->color == kDetechedColor);
  // The colour is never given back, so a building already see-through has nothing left to do.
  if (done && (material != nullptr || visual != nullptr)) return;
  if (material != nullptr) material->setColor(kDetechedColor);
  if (visual != nullptr) visual->color = kDetechedColor;
  log::debug("Detech Building");
}

void EnableBehaviourSystem::onAwake() { items_ = world().filter().with<EnableBehaviourComponent>().build(); }

void EnableBehaviourSystem::onUpdate(float) {
  ecs::World& w = world();
  const auto anyPublished = [](const std::vector<ecs::GlobalBase*>& events) {
    return std::any_of(events.begin(), events.end(), [](const ecs::GlobalBase* e) { return e != nullptr && e->isPublished(); });
  };
  for (ecs::Entity e : items_) {
    EnableBehaviourComponent& item = w.get<EnableBehaviourComponent>(e);
    if (item.Behaviour == nullptr) continue;
    if (anyPublished(item.EnableEvents)) item.Behaviour->enabled = true;
    if (anyPublished(item.DisableEvents)) item.Behaviour->enabled = false;
  }
}

void ParticleSystemForceFieldInitializer::onAwake() {
  ecs::World& w = world();
  const ecs::Filter boats = w.filter().with<BoatComponent>().build();
  if (boats.empty()) return;
  ParticleForceField* field = w.get<BoatComponent>(boats.first()).filed;
  if (field == nullptr) return;
  const ecs::Filter emitters = w.filter().with<ParticleSystemComponent, ParticleSystemSetForceFieldMarker>().build();
  for (ecs::Entity e : emitters) {
    ParticleEmitter* emitter = w.get<ParticleSystemComponent>(e).particleSystem;
    if (emitter == nullptr) continue;
    auto& forces = emitter->externalForces;
    if (std::find(forces.begin(), forces.end(), field) == forces.end()) forces.push_back(field);
  }
}

void SelfDestroy::start() {
  // The button and the timer may outlive the object: each finds the object by its id, which a
  // destroyed object no longer answers to.
  SceneGraph* g = &graph();
  const ObjectId id = object().id();
  auto destroy = [g, id] {
    if (SceneObject* o = g->get(id); o != nullptr && o->isLive())
      if (auto* self = o->behaviour<SelfDestroy>()) self->DestroySelf();
  };
  if (button != nullptr) button->onClick.addListener(destroy);
  if (after > 0.0f) tween::tweens().delayedCall(after, destroy);
}

void SelfDestroy::DestroySelf() {
  if (object().isLive()) graph().destroy(object());
}

}  // namespace dh::game
