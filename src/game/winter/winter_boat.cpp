/*
 * Gives the winter systems one shared way to pick the boat and read its cold, so that they agree
 * on both within a frame.
 */
#include "game/winter/winter_boat.hpp"

#include "ecs/global_variable.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

ecs::Filter winterBoatFilter(ecs::World& world) {
  return world.filter().with<BoatComponent, ActiveMarker, InitializedMarker>().build();
}

ColdParameters coldParameters() {
  // The override replaces the whole set: neither the attributes nor BoatStats are read while it is
  // set.
  if (coldParametersOverride) return coldParametersOverride();
  ColdParameters p;
  p.capacity = attributeValue(AttributeId::iceTemperatureCapacity);
  p.regen = attributeValue(AttributeId::iceTemperatureRegen);
  p.heatResistance = BoatStats::GetHeatResistance();
  return p;
}

float boatCold(const BoatComponent& boat) {
  return boat.currentColdDamage != nullptr ? boat.currentColdDamage->value() : 0.0f;
}

}  // namespace dh::game
