/*
 * Turns a fish's base costs into its current ones. One function reads the bonuses in force into a
 * plain struct, and the other applies that struct to a fish, so one reading can serve many fish.
 * Since the result is always computed from the base, repeated refreshes never stack bonuses.
 */
#include "game/fish/fish_value.hpp"

#include "game/economy/attribute_values.hpp"
#include "game/offers/ads_boost_values.hpp"
#include "game/analytics/ab_tests.hpp"

namespace dh::game {

FishValueFactors FishValueFactors::current(int fishMult) {
  FishValueFactors f;
  f.fridge = attributeValue(AttributeId::fridge);
  f.fishMult = static_cast<float>(fishMult);
  f.iceSnowFlakeIncome = attributeValue(AttributeId::iceSnowFlakeIncome);
  f.permanentBoosterResources = attributeValue(AttributeId::permanentBoosterResources);
  f.balanceResourcesKoef = ABTestingSystem::GetBalanceResourcesKoef();
  f.adsResourcesBonus = adsBoostValues().resourcesPercent;
  return f;
}

void refreshFishCost(FishComponent& fish, const FishValueFactors& factors, float coinBonus) {
  if (fish.cost.size() != fish.baseCost.size()) fish.cost.resize(fish.baseCost.size());
  for (std::size_t k = 0; k < fish.baseCost.size(); ++k) {
    const Cost& base = fish.baseCost[k];
    float b = base.value;
    // Percent bonuses multiply instead of adding up: Money 100 with fridge 20, fishMult 1,
    // permanent 10, koef 1 and ads 50 gives 120, 240, 264, then 396.
    if (base.type == Currency::Type::Money) b = b * (1.0f + factors.fridge * 0.01f);
    float amount = b * (factors.fishMult + 1.0f);
    if (base.type == Currency::Type::SnowFlake) amount = amount * (1.0f + factors.iceSnowFlakeIncome * 0.01f);
    amount = amount * (1.0f + factors.permanentBoosterResources * 0.01f);
    amount = amount * factors.balanceResourcesKoef;
    if (base.type == Currency::Type::Money) amount = amount * (1.0f + factors.adsResourcesBonus * 0.01f);
    fish.cost[k].type = base.type;
    fish.cost[k].value = amount + coinBonus;
  }
}

}  // namespace dh::game
