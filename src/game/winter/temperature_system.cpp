#include "game/winter/temperature_system.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/balance.hpp"
#include "game/winter/winter_boat.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::game {

namespace {
constexpr float kOutsideTemperature = 25.0f;
constexpr float kOutsideDrain = 10.0f;  // cold lost per second outside the winter zone, besides R
}  // namespace

void TemperatureSystem::onAwake() {
  ecs::World& w = world();
  boats_ = winterBoatFilter(w);
  requests_ = w.filter().with<UpdateTemperatureRequest>().build();
  campfires_ = w.filter().with<CampfireComponent>().build();
  // The boat's efficiency reads the capacity through the balance; without markets the capacity is
  // unknown and the cold has no effect.
  balanceSources().iceTemperatureCapacity = [] {
    const float c = coldParameters().capacity;
    return c > 0.0f ? c : INFINITY;
  };
}

float TemperatureSystem::CalcCampFireEffect(const BoatComponent& boat) {
  if (boat.transform == nullptr) return 0.0f;
  ecs::World& w = world();
  const glm::vec3 at = boat.transform->position();
  float warmth = 0.0f;
  for (ecs::Entity e : campfires_) {
    const CampfireComponent& fire = w.get<CampfireComponent>(e);
    if (fire.transform == nullptr || fire.power == nullptr) continue;
    const float d = glm::distance(fire.transform->position(), at);
    const float p = fire.power->value;
    if (fire.radius > d) warmth += p * std::pow(1.1f - 0.8f * d / (3.0f * p), 1.25f);
  }
  return warmth;
}

void TemperatureSystem::onUpdate(float deltaTime) {
  if (boats_.empty()) return;
  ecs::World& w = world();
  // The request entities carry nothing else: the last frame's go entirely.
  for (ecs::Entity e : requests_) w.destroy(e);

  BoatComponent& boat = w.get<BoatComponent>(boats_.first());
  if (temperatureBaker == nullptr && TemperatureMap::instance != nullptr)
    temperatureBaker = &TemperatureMap::instance->asset.baker;
  const ColdParameters cold = coldParameters();
  float damage = boatCold(boat);
  // A saved cold the game could not have written (not a number) starts again from none.
  if (!std::isfinite(damage)) damage = 0.0f;

  float t = kOutsideTemperature;
  float drain = kOutsideDrain;
  if (boat.inWinterZone) {
    const glm::vec3 at = boat.transform != nullptr ? boat.transform->position() : glm::vec3(0.0f);
    t = (temperatureBaker != nullptr ? temperatureBaker->GetTemperature(at) : 0.0f) + CalcCampFireEffect(boat);
    drain = 0.0f;
  } else {
    damage *= std::pow(0.998f, deltaTime);
  }

  const float k = std::pow(0.25f, deltaTime);
  softTemp = k * softTemp + (1.0f - k) * t;
  const float heat = (std::pow(2.0f, -softTemp / 25.0f) - 1.0f) / cold.heatResistance;
  boat.currentColdDPS = heat - cold.regen - drain;
  if (cold.valid()) {
    damage = std::clamp(damage + deltaTime * boat.currentColdDPS, 0.0f, cold.capacity);
  } else {
    damage = 0.0f;
  }
  if (boat.currentColdDamage != nullptr && boat.currentColdDamage->value() != damage)
    boat.currentColdDamage->setValue(damage);

  w.add<UpdateTemperatureRequest>(w.create(), UpdateTemperatureRequest{t});
}

}  // namespace dh::game
