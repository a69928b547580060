#pragma once
// The frost that shows: the boat's cold fog and snow thicken, the hull's rim turns white and the
// screen's frost overlay fades in as the efficiency falls.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh {
class Material;
class Visual;
}  // namespace dh

namespace dh::game {

class BoatColdnessVisualSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter boats_;
  ecs::Filter requests_;
  ecs::Filter splashes_;
  // The rim colour's material, looked up again only when the boat's model changes.
  const Visual* mesh_ = nullptr;
  Material* rim_ = nullptr;
};

}  // namespace dh::game
