#pragma once
// A particle emitter. Particles are simulated by the frame loop (also headless, so that "has live
// particles" means the same with or without a window) and drawn by the renderer.
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/scene/part.hpp"

namespace dh {

class ParticleForceField;

struct Particle {
  glm::vec3 position{0.0f};  // world space
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 0.2f;
  glm::vec4 color{1.0f};
};

class ParticleEmitter : public PartOf<ParticleEmitter> {
 public:
  // Settings (scene data).
  bool playOnAwake = false;
  bool looping = false;
  float duration = 1.0f;  // seconds of one cycle
  float startLifetime = 1.0f;
  float startSpeed = 2.0f;
  float startSize = 0.2f;
  glm::vec4 startColor{1.0f};
  float gravity = 0.0f;  // world units per second squared, downwards on y
  int maxParticles = 256;
  // Emission.
  float rateOverTime = 0.0f;  // particles per second while playing
  float rateOverTimeMultiplier = 1.0f;
  float rateOverDistance = 0.0f;  // particles per world unit moved while playing
  float rateOverDistanceMultiplier = 1.0f;
  int firstBurstCount = 0;  // emitted when play() starts a cycle
  float shapeRadius = 0.0f;
  float externalForcesMultiplier = 1.0f;
  std::vector<ParticleForceField*> externalForces;

  void play();
  void stop(bool clear = false);
  [[nodiscard]] bool isPlaying() const { return playing_; }
  // Emits `count` particles at once at the object's position (also when not playing).
  void emit(int count);
  [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  void clear() { particles_.clear(); }

  // Advances the particles by `dt` seconds; called once per frame by the frame loop.
  void simulate(float dt);

 private:
  void spawn(const glm::vec3& origin);

  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0.0f;
  float timeCarry_ = 0.0f;
  glm::vec3 lastPosition_{0.0f};
  bool hasLastPosition_ = false;
  std::uint32_t seed_ = 0x9e3779b9u;
};

// Pulls the particles of the emitters that list it among their external forces towards its centre.
class ParticleForceField : public PartOf<ParticleForceField> {
 public:
  float startRange = 0.0f;
  float endRange = 1.0f;  // no pull beyond this distance
  float gravity = 1.0f;   // pull strength
};

}  // namespace dh
