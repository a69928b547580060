#pragma once
// The boat's cold: in the winter zone the boat takes on the map's temperature plus the campfires'
// warmth, smoothed over about a second; below 0 degrees cold accumulates up to the capacity, above
// it and with the heater it drains; outside the zone it drains faster and decays. Every frame it
// leaves one UpdateTemperatureRequest with the frame's unsmoothed temperature.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::game {

struct BoatComponent;
struct TemperatureBaker;

class TemperatureSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // The campfires' warmth at the boat, in degrees: every campfire whose radius is above the
  // distance adds p x (1.1 - 0.8 d / 3p)^1.25 for its power p.
  [[nodiscard]] float CalcCampFireEffect(const BoatComponent& boat);

  // The map; the scene's TemperatureMap when left empty.
  const TemperatureBaker* temperatureBaker = nullptr;
  float softTemp = 0.0f;

 private:
  ecs::Filter boats_;
  ecs::Filter requests_;
  ecs::Filter campfires_;
};

}  // namespace dh::game
