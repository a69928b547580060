/*
 * Gives each campfire a brushwood-priced power attribute and turns that power into a warm radius,
 * a disc size and the contents of the upgrade panel. onAwake builds the filters and calls
 * InitCamps, which stores the attributes in the campfire components. From then on CampWork reads
 * those attributes every frame, so a bought level shows up as soon as the attribute's value
 * changes.
 */
#include "game/winter/campfire_system.hpp"

#include <glm/geometric.hpp>

#include "ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::game {

CampfirePricing campfirePricing(int lvlLocation) {
  switch (lvlLocation) {
    case 11: return {4, 60};
    case 12: return {15, 50};
    case 13: return {60, 50};
    default: return {1, 40};
  }
}

// The halving is a whole-number division, so levels 30 and 31 share the base (15 + 5) x k. Past
// level 30 each level adds 5 more: with k = 4, level 30 costs 80 and level 31 costs 85.
Price campfirePrice(int level, int k) {
  float amount = static_cast<float>((level / 2 + 5) * k);
  if (level > 30) amount += static_cast<float>((level - 30) * 5);
  Price price;
  price.set(Currency::Type::BrushWood, amount);
  return price;
}

std::shared_ptr<Attribute> makeCampfirePower(const std::string& nameCampFire, int lvlLocation) {
  const CampfirePricing pricing = campfirePricing(lvlLocation);
  const int k = pricing.priceFactor;
  // The price function outlives this call, so it holds its own copy of k.
  auto power = std::make_shared<Attribute>(
      "Power", nameCampFire + "_Power", [](int level) { return static_cast<float>(level + 10); },
      [k](int level) { return campfirePrice(level, k); }, pricing.maxLevel, 0, "");
  power->description = "The surrounding temperature is increased by";
  power->postfix = "°C";
  return power;
}

void CampfireSystem::onAwake() {
  ecs::World& w = world();
  campfires_ = w.filter().with<CampfireComponent>().build();
  panels_ = w.filter().with<UIShopItemComponent>().build();
  boats_ = w.filter().with<BoatComponent>().build();
  // Comes last because InitCamps walks campfires_, which is built above.
  InitCamps();
}

void CampfireSystem::InitCamps() {
  ecs::World& w = world();
  for (ecs::Entity e : campfires_) {
    CampfireComponent& fire = w.get<CampfireComponent>(e);
    fire.power = makeCampfirePower(fire.nameCampFire, fire.lvlLocation);
  }
}

void CampfireSystem::onUpdate(float) { CampWork(); }

void CampfireSystem::CampWork() {
  if (campfires_.empty()) return;
  ecs::World& w = world();
  const BoatComponent* boat = boats_.empty() ? nullptr : &w.get<BoatComponent>(boats_.first());
  const bool boatPlaced = boat != nullptr && boat->transform != nullptr;
  const glm::vec3 at = boatPlaced ? boat->transform->position() : glm::vec3(0.0f);
  UIShopItem* panel = panels_.empty() ? nullptr : w.get<UIShopItemComponent>(panels_.first()).value1;
  for (ecs::Entity e : campfires_) {
    CampfireComponent& fire = w.get<CampfireComponent>(e);
    if (fire.power == nullptr) continue;  // made after the world started: not a campfire of this sea
    // A power value of 10 warms a radius of 20. The radius and the disc are updated even when no
    // boat is placed; only the panel needs the boat's position.
    fire.radius = 2.0f * fire.power->value;
    if (fire.filedUI != nullptr && fire.filedUI->localScale() != glm::vec3(fire.radius))
      fire.filedUI->setLocalScale(glm::vec3(fire.radius));
    if (!boatPlaced || fire.transform == nullptr) continue;
    // Comparing stat with this campfire's attribute keeps Init from running again while the panel
    // already holds it. The component still owns the attribute; the panel gets a reference.
    if (glm::distance(fire.transform->position(), at) <= fire.radius && panel != nullptr &&
        panel->stat != fire.power.get())
      panel->Init(*fire.power);
  }
}

}  // namespace dh::game
