/*
 * Moves particles and replaces them as they die, in one vector capped at maxParticles. Each update
 * ages and moves the living, removes the expired, and only then emits the steady rate, so freed
 * places can be refilled in the same step. New particles start at the emitter's position and first
 * move on the next update.
 */
#include "engine/render/particles.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

namespace dh::render {

ParticleEmitter::ParticleEmitter(ParticleSettings s, std::uint32_t seed) : settings(s), random_(seed) {
  alive_.reserve(static_cast<std::size_t>(std::max(settings.maxParticles, 1)));
}

void ParticleEmitter::emit(int count) {
  const ParticleSettings& s = settings;
  glm::vec3 dir = glm::length(s.direction) > 1e-6f ? glm::normalize(s.direction) : glm::vec3(0, 1, 0);
  for (int i = 0; i < count && static_cast<int>(alive_.size()) < s.maxParticles; ++i) {
    // A random direction of the unit sphere, folded into the half space around `dir` and blended.
    glm::vec3 r{random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f)};
    // A vector this short has no dependable direction to normalise.
    if (glm::length(r) < 1e-3f) r = dir;
    r = glm::normalize(r);
    if (glm::dot(r, dir) < 0.0f) r = -r;
    const glm::vec3 d = glm::normalize(glm::mix(dir, r, std::clamp(s.spread, 0.0f, 1.0f)) + dir * 1e-4f);
    Particle p;
    p.position = position;
    p.velocity = d * s.speed * (1.0f + random_.range(-s.speedJitter, s.speedJitter));
    p.lifetime = std::max(0.05f, s.lifetime * (1.0f + random_.range(-s.lifetimeJitter, s.lifetimeJitter)));
    alive_.push_back(p);
  }
}

void ParticleEmitter::update(float dt) {
  if (dt <= 0.0f) return;
  // Drag 0.5 over 0.1 s keeps 0.95 of the velocity; the clamp stops a long step from reversing it.
  const float keep = std::clamp(1.0f - settings.drag * dt, 0.0f, 1.0f);
  for (Particle& p : alive_) {
    p.age += dt;
    p.velocity.y -= settings.gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
  }
  std::erase_if(alive_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (playing && settings.rate > 0.0f) {
    // Rate 30 over 0.05 s owes 1.5: one is emitted and 0.5 carried over. Whole particles refused
    // by a full pool are not owed again.
    owed_ += settings.rate * dt;
    const int n = static_cast<int>(owed_);
    owed_ -= static_cast<float>(n);
    emit(n);
  }
}

}  // namespace dh::render
