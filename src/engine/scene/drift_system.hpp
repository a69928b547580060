#pragma once
// A stand-in mover for content under construction: objects with a DriftComponent wander inside a
// circle around their start point, facing where they go. The game's own movement replaces it.
#include <glm/vec3.hpp>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "engine/scene/provider.hpp"

namespace dh {

class Transform;
class SceneTypes;

struct DriftComponent {
  Transform* transform = nullptr;  // filled with the provider's own transform when empty
  float speed = 1.0f;              // world units per second
  float radius = 5.0f;             // how far from the start point it roams
  glm::vec3 home{0.0f};            // set when the world first sees it
  glm::vec3 target{0.0f};
  bool placed = false;
};

class DriftSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter filter_;
};

// Registers DriftProvider and the DriftSystem.
void registerDrift(SceneTypes& types);

}  // namespace dh
