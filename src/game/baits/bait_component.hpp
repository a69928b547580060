#pragma once
// A placed bait in the sea. Spawning reads it: a coin bait raises the value of fish initialised
// within its radius, a spawn bait shortens the period of spawners within its radius.
#include "engine/core/date_time.hpp"
#include "game/state/stat_types.hpp"

namespace dh {
class ParticleEmitter;
class Transform;
}  // namespace dh

namespace dh::game {

struct BaitComponent {
  buy_types::ItemType baitType = buy_types::ItemType::none;
  Transform* transform = nullptr;
  ParticleEmitter* workEffect = nullptr;  // shows the working area
  float workTime = 0.0f;                  // minutes
  DateTime spawnTime;                     // universal time of placing; zero: just placed
  float workRadius = 0.0f;
  float workPower = 0.0f;  // only its whole part is used
};

}  // namespace dh::game
