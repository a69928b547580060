#pragma once
// A fish's current value: its base value times the bonuses in force.
#include "game/fish/fish_component.hpp"

namespace dh::game {

// The bonuses that raise every fish's value; the attributes are in percent.
struct FishValueFactors {
  float fridge = 0.0f;                     // on Money only
  float fishMult = 0.0f;                   // reward multiplier step: the factor is fishMult + 1
  float iceSnowFlakeIncome = 0.0f;         // on SnowFlake only
  float permanentBoosterResources = 0.0f;  // on every entry
  float balanceResourcesKoef = 1.0f;       // the resource factor of the player's balance cohort
  float adsResourcesBonus = 0.0f;          // the running "Resources income" boost, on Money only

  // The attributes' current values and the given multiplier step.
  [[nodiscard]] static FishValueFactors current(int fishMult);
};

// Rebuilds `cost` in place from `baseCost` (same order and types), then adds `coinBonus` (a coin
// bait's flat bonus, 0 without one) to every entry.
void refreshFishCost(FishComponent& fish, const FishValueFactors& factors, float coinBonus = 0.0f);

}  // namespace dh::game
