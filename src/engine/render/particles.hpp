#pragma once
// Simple sprite particles: an emitter with a fixed pool, bursts and a steady rate, each particle
// with a lifetime, a velocity (plus gravity and drag), and a size and colour that go from start to
// end over its life (fading out by default). Simulation only; WorldRenderer draws them.
#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/render/rgba.hpp"

namespace dh::render {

struct ParticleSettings {
  float lifetime = 1.0f;          // seconds
  float lifetimeJitter = 0.3f;    // fraction of the lifetime, random either way
  float speed = 6.0f;             // world units per second at birth
  float speedJitter = 0.4f;       // fraction
  glm::vec3 direction{0, 1, 0};   // main direction of flight
  float spread = 0.6f;            // 0: along direction, 1: any direction of the half space
  float gravity = 9.0f;           // downwards, units per second squared
  float drag = 0.5f;              // fraction of the speed lost per second
  float startSize = 1.2f;         // world units
  float endSize = 0.4f;
  Rgba startColor{255, 255, 255, 255};
  Rgba endColor{255, 255, 255, 0};
  float rate = 0.0f;              // particles per second while playing
  int maxParticles = 128;
  std::string sprite = "particle";  // picture of one particle
};

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
};

class ParticleEmitter {
 public:
  explicit ParticleEmitter(ParticleSettings settings = {}, std::uint32_t seed = 1);

  ParticleSettings settings;
  glm::vec3 position{0.0f};
  bool playing = false;  // emits `rate` per second while set

  // A burst; particles beyond the pool's size are dropped (the oldest stay).
  void emit(int count);
  void update(float dt);
  void clear() { alive_.clear(); }
  [[nodiscard]] int liveCount() const { return static_cast<int>(alive_.size()); }
  [[nodiscard]] std::span<const Particle> particles() const { return alive_; }

 private:
  Random random_;
  std::vector<Particle> alive_;
  float owed_ = 0.0f;  // fractional particles of the rate carried to the next frame
};

}  // namespace dh::render
