/*
 * Holds the boat inside zones above its level and writes the required levels on the signs. onAwake
 * builds zones_ before its first writeSigns call, which walks that filter; later rewrites come
 * from the language subscription. onUpdate takes the first boat and the shared level variable,
 * sets the barriers, then zeroes the boat's velocity where its bow leaves a locked circle.
 */
#include "game/zones/zone_system.hpp"

#include <glm/geometric.hpp>

#include "ecs/world.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "game/boat/boat_component.hpp"
#include "engine/ui/text.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/framework/translator.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::game {

namespace {
// Height is left out, so a zone acts as an upright cylinder: (3, 7, 4) is 5 away from the origin.
float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

std::string circleSignText(int requiredLevel) {
  const std::string once = " " + Translator::Translate("required level") + " " + std::to_string(requiredLevel);
  std::string text;
  for (int i = 0; i < 5; ++i) text += once;
  return text;
}

ZoneSystem::~ZoneSystem() {
  // The callback holds this, so it must not outlive the system; 0 is the id's value before onAwake
  // subscribes.
  if (languageSubscription_ != 0) Translator::unsubscribeLanguageChange(languageSubscription_);
}

void ZoneSystem::onAwake() {
  ecs::World& w = world();
  boatCurrentLevel = &requiredGlobal<IntVariable>(w, "boatCurrentLevel");
  zones_ = w.filter().with<ZoneComponent>().build();
  boats_ = w.filter().with<BoatComponent>().build();
  writeSigns();
  languageSubscription_ = Translator::subscribeLanguageChange([this] { writeSigns(); });
}

// The signs change only with the language: written when the world starts and on each change.
void ZoneSystem::writeSigns() {
  ecs::World& w = world();
  for (ecs::Entity e : zones_) {
    const ZoneComponent& zone = w.get<ZoneComponent>(e);
    if (zone.levelSign != nullptr)
      zone.levelSign->text = Translator::Translate("Level") + " " + std::to_string(zone.requiredLevel);
    if (zone.circleComponent != nullptr) zone.circleComponent->text = circleSignText(zone.requiredLevel);
  }
}

void ZoneSystem::onUpdate(float) {
  if (boats_.empty()) return;
  ecs::World& w = world();
  BoatComponent& boat = w.get<BoatComponent>(boats_.first());
  const int level = boatCurrentLevel->value();
  for (ecs::Entity e : zones_) {
    ZoneComponent& zone = w.get<ZoneComponent>(e);
    if (zone.transform == nullptr) continue;
    const bool locked = level < zone.requiredLevel;
    // setActive is called only on a change, and ahead of the boat's checks, so the barrier follows
    // the level even when the boat has no transform.
    if (zone.barrier != nullptr && zone.barrier->object().activeSelf() != locked)
      zone.barrier->object().setActive(locked);
    if (!locked || boat.transform == nullptr || boat.forwardPoint == nullptr) continue;
    const glm::vec3 centre = zone.transform->position();
    if (flatDistance(boat.transform->position(), centre) > zone.radius) continue;
    // With radius 50, a boat at 48 with its bow at 52 is stopped; with the bow turned back to 46
    // it keeps its velocity.
    if (flatDistance(boat.forwardPoint->position(), centre) > zone.radius && boat.rb != nullptr)
      boat.rb->velocity = glm::vec3(0.0f);
  }
}

}  // namespace dh::game
