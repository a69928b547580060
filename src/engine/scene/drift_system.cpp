/*
 * Walks each drifting entity straight towards a random point around its home, turning it to face
 * that way, and picks a new point on arrival.
 */
#include "engine/scene/drift_system.hpp"

#include <glm/geometric.hpp>

#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"

namespace dh {

namespace {
glm::vec3 pickTarget(const DriftComponent& d) {
  glm::vec2 p = Random::shared().insideUnitCircle() * d.radius;
  return d.home + glm::vec3(p.x, 0.0f, p.y);
}
}  // namespace

void DriftSystem::onAwake() {
  filter_ = world().filter().with<DriftComponent>().build();
}

void DriftSystem::onUpdate(float deltaTime) {
  for (ecs::Entity e : filter_) {
    DriftComponent& d = world().get<DriftComponent>(e);
    if (d.transform == nullptr) continue;
    Transform& t = *d.transform;
    // Home must be stored before pickTarget(), which measures from it.
    if (!d.placed) {
      d.home = t.position();
      d.target = pickTarget(d);
      d.placed = true;
    }
    glm::vec3 to = d.target - t.position();
    // Height is left out of the distance and direction, so the object keeps its own y.
    to.y = 0.0f;
    float distance = glm::length(to);
    float stepLength = d.speed * deltaTime;
    // Landing on the target avoids overshoot: at speed 2 and 0.1 s the step is 0.2, so a target
    // 0.15 away is reached and the other 0.05 is dropped. For steps of zero or more, this also
    // catches zero distance before the division below.
    if (distance <= stepLength) {
      t.setPosition(glm::vec3(d.target.x, t.position().y, d.target.z));
      d.target = pickTarget(d);
      continue;
    }
    glm::vec3 dir = to / distance;
    t.setPosition(t.position() + dir * stepLength);
    t.setForward(dir);
  }
}

void registerDrift(SceneTypes& types) {
  types.provider<DriftComponent>("DriftProvider")
      .field("transform", &DriftComponent::transform)
      .field("speed", &DriftComponent::speed)
      .field("radius", &DriftComponent::radius)
      .validate([](DriftComponent& d, SceneObject& self) {
        if (d.transform == nullptr) d.transform = &self.transform();
      });
  ecs::SystemRegistry::add<DriftSystem>("DriftSystem");
}

}  // namespace dh
