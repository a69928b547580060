/*
 * Keeps an emitter's particles in one list that grows through spawn, whether play, emit or
 * simulate asks for it. Each frame simulate first ages, pulls, moves and removes what is alive,
 * then, only while playing, emits for the time passed and the distance moved. A particle spawned
 * there therefore first moves on the next frame.
 */
#include "engine/scene/particle_emitter.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/scene/scene_object.hpp"

namespace dh {

void ParticleEmitter::play() {
  // A looping emitter that is already playing keeps its cycle; a one-shot starts over and bursts
  // again.
  if (!playing_ || !looping) {
    cycleTime_ = 0.0f;
    timeCarry_ = 0.0f;
    emit(firstBurstCount);
  }
  playing_ = true;
  // Forgets the old position, so a jump made while stopped emits nothing by distance.
  hasLastPosition_ = false;
}

void ParticleEmitter::stop(bool clearParticles) {
  playing_ = false;
  if (clearParticles) particles_.clear();
}

void ParticleEmitter::emit(int count) {
  if (count <= 0) return;
  glm::vec3 origin = object().transform().position();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) spawn(origin);
}

void ParticleEmitter::spawn(const glm::vec3& origin) {
  // A small local generator: particle looks must not consume the game's seeded random sequence.
  auto next = [this] {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ & 0xffffff) / static_cast<float>(0xffffff);
  };
  float angle = next() * 6.2831853f;
  glm::vec3 dir(std::cos(angle), 0.0f, std::sin(angle));
  Particle p;
  // The square root spreads particles evenly over the disc; without it they would crowd the
  // centre.
  p.position = origin + dir * (shapeRadius * std::sqrt(next()));
  p.velocity = dir * startSpeed + glm::vec3(0.0f, startSpeed * next(), 0.0f);
  p.lifetime = startLifetime;
  p.size = startSize;
  p.color = startColor;
  particles_.push_back(p);
}

void ParticleEmitter::simulate(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    for (const ParticleForceField* field : externalForces) {
      if (field == nullptr) continue;
      glm::vec3 toCentre = field->object().transform().position() - p.position;
      float distance = glm::length(toCentre);
      // The last test keeps the division below away from a zero distance.
      if (distance > field->startRange && distance < field->endRange && distance > 1e-6f)
        p.velocity += toCentre / distance * (field->gravity * externalForcesMultiplier * dt);
    }
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!playing_) return;
  glm::vec3 here = object().transform().position();
  float toEmit = rateOverTime * rateOverTimeMultiplier * dt + timeCarry_;
  if (hasLastPosition_)
    toEmit += rateOverDistance * rateOverDistanceMultiplier * glm::length(here - lastPosition_);
  lastPosition_ = here;
  hasLastPosition_ = true;
  int whole = static_cast<int>(toEmit);
  // The fraction is carried over: with 2.5 due, 2 spawn and 0.5 waits for the next frame.
  timeCarry_ = toEmit - static_cast<float>(whole);
  for (int i = 0; i < whole && static_cast<int>(particles_.size()) < maxParticles; ++i) spawn(here);
  cycleTime_ += dt;
  if (cycleTime_ >= duration) {
    if (looping) {
      cycleTime_ -= duration;
      emit(firstBurstCount);
    } else {
      playing_ = false;
    }
  }
}

}  // namespace dh
