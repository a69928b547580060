#pragma once
// The thermometer on the display: shown while the boat is in the winter zone or still cold; the
// temperature (smoothed), the freezing stage and the cold within the stage, the gauge and its colour
// from the ramp. Every widget is written only when its value changes.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::game {

class ThermometerSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  float softTemp = 0.0f;

 private:
  ecs::Filter boats_;
  ecs::Filter requests_;
  ecs::Filter thermometers_;
  bool gaugeRangeSet_ = false;
};

}  // namespace dh::game
