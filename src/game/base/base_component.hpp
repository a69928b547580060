#pragma once
// The home base: a trigger zone in the sea where the catch is sold.
namespace dh {
class Animator;
class ParticleEmitter;
class Transform;
}  // namespace dh

namespace dh::game {

struct BaseComponent {
  Transform* transform = nullptr;  // the provider's own when empty; self-driving boats head here
  Animator* animator = nullptr;    // trigger "GiveMoney"
  ParticleEmitter* coins = nullptr;
  ParticleEmitter* fertilizer = nullptr;
  float normalTriggerSize = 0.0f;  // the trigger's radius as the scene sets it
  float normalCanvasSize = 0.0f;   // the sign's scale as the scene sets it
};

}  // namespace dh::game
