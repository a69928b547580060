#pragma once
// The campfires: each gets its power attribute when the world starts (bought with brushwood, priced
// by the sea location it stands in); every frame its warm radius follows the power, its disc is
// scaled to it, and the upgrade panel shows the campfire the boat stands near.
#include <memory>
#include <string>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/state/currency.hpp"

namespace dh::game {

class Attribute;
class UIShopItem;

// The upgrade panel: the market row that shows and buys the nearby campfire's power.
struct UIShopItemComponent {
  UIShopItem* value1 = nullptr;
};

struct CampfirePricing {
  int priceFactor = 1;
  int maxLevel = 40;
};
// The price factor and the level cap of a campfire in a sea location of `lvlLocation`.
[[nodiscard]] CampfirePricing campfirePricing(int lvlLocation);
// The brushwood price of the step from level `level` for the price factor `k`.
[[nodiscard]] Price campfirePrice(int level, int k);
// The power attribute of a campfire named `nameCampFire` in location `lvlLocation`.
[[nodiscard]] std::shared_ptr<Attribute> makeCampfirePower(const std::string& nameCampFire, int lvlLocation);

class CampfireSystem : public ecs::System {
 public:
  void onAwake() override;  // InitCamps
  void onUpdate(float deltaTime) override;  // CampWork

  void InitCamps();
  void CampWork();

 private:
  ecs::Filter campfires_;
  ecs::Filter panels_;
  ecs::Filter boats_;
};

}  // namespace dh::game
