#include "game/fish/weaknesses_channel.hpp"

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "game/economy/mathf.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_entity_ref.hpp"

namespace dh::game {

float WeaknessesValues::value(int level) {
  return 100.0f - 100.0f / Mathf::Pow(1.1f, static_cast<float>(level));
}

Price WeaknessesValues::price(int level) {
  Price p;
  p.set(Currency::Type::BoneMinion, static_cast<float>(3 * level + 2));
  return p;
}

std::string_view WeaknessesValues::description(std::string_view name) {
  if (name == kDamageName) return "The damage of the bone boss is reduced by";
  if (name == kHealthName) return "The health of the bone boss is reduced by";
  return {};
}

void WeaknessesChannel::InitFish(ecs::World& world, ecs::Entity fish, float healthPercent,
                                 float damagePercent) {
  log::warning("fishEntity = {}", toEntityRef(fish).id);
  fishEntity = fish;
  const FishComponent& record = world.get<FishComponent>(fish);
  initHealth = record.health;
  initDamage_ = record.damage;
  RefreshWeaknesses(world, healthPercent, damagePercent);
}

void WeaknessesChannel::RefreshWeaknesses(ecs::World& world, float healthPercent, float damagePercent) const {
  FishComponent* record = world.tryGet<FishComponent>(fishEntity);
  if (record == nullptr) return;
  record->health = Mathf::Truncate(initHealth * (1.0f - healthPercent * 0.01f));
  record->currentHealth = record->health;
  record->damage = initDamage_ * (1.0f - damagePercent * 0.01f);
}

}  // namespace dh::game
