#pragma once
// A placed bait in the sea. Spawning reads it: a coin bait raises the value of fish initialised
// within its radius, a spawn bait shortens the period of spawners within its radius.
#include "engine/core/date_time.hpp"
#include "game/state/stat_types.hpp"

namespace dh {
class ParticleEmitter;
class Transform;
class Visual;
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

  // A ring drawn at the working radius so that the area reads at a glance; may be empty.
  Visual* workArea = nullptr;
  // The placing time of the bait's saved record (seconds since year 1, universal time), by which
  // expiry finds the record whatever the boat did after the drop; < 0 before it is recorded.
  double createTime = -1.0;
};

}  // namespace dh::game
