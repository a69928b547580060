#pragma once
// The bone boss's two weaknesses: upgrades bought with BoneMinion that lower the boss's health and
// its damage by a percentage. The channel links the boss fish to the two upgrades; it keeps the
// boss's values from before the weaknesses and rewrites the record from them.
#include <string_view>

#include "ecs/entity.hpp"
#include "game/state/currency.hpp"

namespace dh::ecs {
class World;
}

namespace dh::game {

struct WeaknessesValues {
  // The reduction in percent at `level`: 100 - 100 / 1.1^level.
  [[nodiscard]] static float value(int level);
  // What the upgrade from `level` to the next costs: BoneMinion x (3 level + 2).
  [[nodiscard]] static Price price(int level);
  static constexpr int kMaxLevel = 100;
  static constexpr int kMinLevel = 0;
  static constexpr std::string_view kPostfix = "%";
  static constexpr std::string_view kHealthName = "Weakness_health";
  static constexpr std::string_view kDamageName = "Weakness_damage";
  // The upgrade's description ("The health of the bone boss is reduced by" and the damage's).
  [[nodiscard]] static std::string_view description(std::string_view name);
};

class WeaknessesChannel {
 public:
  float initHealth = 0.0f;  // the boss's health before weaknesses
  ecs::Entity fishEntity;

  // Keeps the boss and its current values, then applies the weaknesses (in percent).
  void InitFish(ecs::World& world, ecs::Entity fish, float healthPercent, float damagePercent);
  // Rewrites the boss's health (and health left) and damage from the values before weaknesses.
  void RefreshWeaknesses(ecs::World& world, float healthPercent, float damagePercent) const;
  [[nodiscard]] float initDamage() const { return initDamage_; }

 private:
  float initDamage_ = 0.0f;
};

struct DeboostFishComponent {
  WeaknessesChannel* channel = nullptr;
};

}  // namespace dh::game
