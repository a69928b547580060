#pragma once
// Small parts of the world's scene: a building that hides the middle of the view turns
// see-through, behaviours switched on and off by events, the boat's pull on the coin effects, and
// an object that removes itself.
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {
class ParticleEmitter;
namespace ecs {
class GlobalBase;
}
namespace ui {
class Button;
}
}  // namespace dh

namespace dh::game {

// On the camera: every frame the line from the camera to the point of the sea in the middle of the
// view is cast; a collider tagged "Building" on it is made see-through (white at a fifth of its
// opacity), once and for good.
class BuildingAlphaDetech : public BehaviourOf<BuildingAlphaDetech> {
 public:
  void update() override;

 private:
  void detech(SceneObject& building);
};

// The colour a detected building keeps.
inline constexpr float kDetechedAlpha = 0.2f;

struct EnableBehaviourComponent {
  dh::Behaviour* Behaviour = nullptr;
  std::vector<ecs::GlobalBase*> EnableEvents;
  std::vector<ecs::GlobalBase*> DisableEvents;
};

// Every frame: a behaviour whose enable event was published is enabled, then one whose disable
// event was published is disabled (disable wins within a frame).
class EnableBehaviourSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter items_;
};

struct ParticleSystemComponent {
  ParticleEmitter* particleSystem = nullptr;  // the object's own emitter when empty
};
struct ParticleSystemSetForceFieldMarker {};

// Once when the world starts (before its first frame; nothing per frame): the boat's force field
// pulls the particles of every marked emitter.
class ParticleSystemForceFieldInitializer : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float) override {}
};

// Removes its own object (at the end of the frame): bound to a button of its own when `button` is
// set, and to the end of a short-lived object's time when `after` is (an effect that plays once).
// Called again, or after the object went another way, it does nothing.
class SelfDestroy : public BehaviourOf<SelfDestroy> {
 public:
  ui::Button* button = nullptr;
  float after = 0.0f;  // seconds of game time from the object's start; 0: only when called or pressed
  void start() override;
  void DestroySelf();
};

}  // namespace dh::game
