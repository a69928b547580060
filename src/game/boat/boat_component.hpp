#pragma once
// The player's boat: one entity made from the boat's scene object by BoatProvider. The scene sets
// the references and the tuning values; the stats (radius .. crewSize) are recomputed from the
// stat levels and attributes by BoatStats, never stored.
#include <cstdint>
#include <vector>

#include "engine/scene/field_reader.hpp"

namespace dh {
class Animator;
class Collider;
class ParticleEmitter;
class ParticleForceField;
class SceneObject;
class SoundSource;
class Transform;
class Visual;
namespace ecs {
template <class T>
class GlobalVariable;
}
}  // namespace dh

namespace dh::game {

struct BoatComponent {
  bool botActive = false;  // the boat steers itself (autopilot) instead of following the joystick
  ecs::GlobalVariable<std::vector<float>>* boatSavedPos = nullptr;  // x, y, z of the last position
  Template botPrefab;
  SoundSource* engineSound = nullptr;
  SoundSource* explosionSound = nullptr;
  SoundSource* rodSound = nullptr;
  SoundSource* getFishSound = nullptr;
  SoundSource* noSpaceSound = nullptr;
  Transform* transform = nullptr;  // the provider's own transform when left empty
  Transform* rodParent = nullptr;  // hidden while selling and while destroyed
  Transform* startPoint = nullptr;
  Transform* forwardPoint = nullptr;
  Transform* modelParent = nullptr;  // turned towards the heading, scaled by the boat-size stat
  Transform* radiusUi = nullptr;     // the fishing-radius ring
  Transform* barrels = nullptr;
  ParticleEmitter* dollarsEffect = nullptr;
  ParticleEmitter* damage1Effect = nullptr;
  ParticleEmitter* damage2Effect = nullptr;
  ParticleEmitter* dodgeEffect = nullptr;
  ParticleEmitter* levelUpEffect = nullptr;
  ParticleEmitter* noSpaceEffect = nullptr;
  ParticleEmitter* explosionEffect = nullptr;
  ParticleEmitter* snowEffect = nullptr;
  ParticleEmitter* coldFogEffect = nullptr;
  ParticleEmitter* coldSnowEffect = nullptr;
  ParticleForceField* filed = nullptr;  // pulls the selling effect's particles
  Animator* animator = nullptr;         // float "Speed", flags "Run" and "Dead"
  Visual* boatMesh = nullptr;           // the active model's renderer
  Collider* collider = nullptr;
  Collider* rb = nullptr;  // the boat's dynamic body: its velocity moves the boat
  Template fishingRod;
  std::int32_t fuelPerSec = 0;  // fuel used per frame of movement (not scaled by time)
  float invincibilityTime = 0.0f;
  float engineVolume = 0.0f;
  std::uint64_t engineSoundTweener = 0;
  float currentMaxPriority = 0.0f;
  float cameraDefaultRange = 0.0f;  // the main camera's local height at start
  float currentIceResistance = 0.0f;
  float radius = 0.0f;  // fishing radius, world units
  float fuel = 0.0f;    // fuel capacity
  float power = 0.0f;   // damage per second of one rod
  float level = 0.0f;
  float speed = 0.0f;   // top speed, world units per second
  float health = 0.0f;  // maximum health
  float cargo = 0.0f;   // cargo capacity in fish size units
  std::int32_t rodCurrentCount = 0;
  std::int32_t currentEffectCount = 0;  // flying effects now in the air
  std::int32_t crewSize = 0;            // number of rods
  float invincibilityTimer = 0.0f;
  bool inWinterZone = false;
  ecs::GlobalVariable<float>* currentColdDamage = nullptr;
  float currentColdDPS = 0.0f;
  Transform* target = nullptr;  // where the autopilot steers
  std::vector<SceneObject*> boats;  // one model per evolution tier

  // The animator's "Speed": how much of the top speed the boat sails at, 0 to 1.
  void AnimControl();
};

struct StillStayMarker {};  // present exactly while the boat is not steered

}  // namespace dh::game
