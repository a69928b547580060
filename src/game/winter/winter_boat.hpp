#pragma once
// What the winter's systems share about the boat: its filter and the cold's parameters of the moment.
#include <functional>

#include "ecs/filter.hpp"
#include "ecs/world.hpp"

namespace dh::game {

struct BoatComponent;

// The boat of every winter system: the first entity with BoatComponent, ActiveMarker and
// InitializedMarker.
[[nodiscard]] ecs::Filter winterBoatFilter(ecs::World& world);

// The cold's parameters, read from the markets and medals each frame: the capacity C
// (`iceTemperatureCapacity`), the warming R (`iceTemperatureRegen`), the heat resistance H.
struct ColdParameters {
  float capacity = 0.0f;
  float regen = 0.0f;
  float heatResistance = 1.0f;
  // Without the markets (a scene without attributes) there is no capacity and the cold does nothing.
  [[nodiscard]] bool valid() const { return capacity > 0.0f; }
};
[[nodiscard]] ColdParameters coldParameters();
// Fixes the parameters where no markets exist (tests of the winter on a small sea); empty in play.
inline std::function<ColdParameters()> coldParametersOverride;

// The accumulated cold on the boat (0 when the scene gave it no cold variable).
[[nodiscard]] float boatCold(const BoatComponent& boat);

}  // namespace dh::game
