/*
 * Computes each boat stat on demand from the balance value, the attributes, the medals and the ad
 * boosts. Flat bonuses are added and percentages become factors through P, so the place of a term
 * in a formula decides what it scales.
 */
#include "game/boat/boat_stats.hpp"

#include <cmath>

#include "game/economy/attribute_values.hpp"
#include "game/economy/balance.hpp"
#include "game/offers/ads_boost_values.hpp"

namespace dh::game {

namespace {
using S = buy_types::StatType;
using A = AttributeId;
using M = MedalSlot;

float B(S stat) { return Balance::GetValue(stat, -1); }
float attr(A id) { return attributeValue(id); }
float medal(M slot) { return medalValue(slot); }
// An attribute written as a percentage bonus.
float P(float percent) { return 1.0f + percent / 100.0f; }
}  // namespace

// The hull percentage scales the base alone, not the flat bonuses: base 100, hullHP 20, greenHP 10
// and a medal of 5 give 10 + 5 + 120 = 135.
float BoatStats::GetHealth() {
  return attr(A::greenHP) + medal(M::medalHitPoints) + B(S::health) * P(attr(A::hullHP));
}

float BoatStats::GetSpeed() { return B(S::speed) + attr(A::turboEngine) + adsBoostValues().speedAdd; }

bool BoatStats::ExtrasLoaded() { return attributesLoaded(); }

float BoatStats::GetCargo() { return B(S::cargo) + attr(A::storage) + medal(M::medalCargo); }

// The flat bonuses join the base first, so every factor scales them too. The factors multiply each
// other: evolution level 2 gives 1.44, and two bonuses of 10 percent give 1.21, not 1.2.
float BoatStats::GetPower() {
  const float base = B(S::power) + attr(A::strongThread) + attr(A::greenDamage) + medal(M::medalFishingPower);
  const float evolution = std::pow(1.2f, static_cast<float>(attributeLevel(A::boatEvolutionLvl)));
  return base * evolution * P(attr(A::permanentBoosterFishingPower)) * P(medal(M::medalPercentFishingPower)) *
         P(adsBoostValues().powerPercent);
}

float BoatStats::GetRadius() { return B(S::radius) + attr(A::farRods); }

float BoatStats::GetCrewSize() { return B(S::crewSize); }

float BoatStats::GetRegen() {
  return attr(A::greenRegen) + attr(A::hullRegen) + medal(M::medalRegeneration);
}

float BoatStats::GetTeamBuilding() { return B(S::teamBuilding); }

float BoatStats::GetArmor() { return attr(A::hullArmor); }

// A factor, not a percentage: no medal bonus gives 1.
float BoatStats::GetHeatResistance() { return P(medal(M::medalHeatResistance)); }

float BoatStats::GetExpKoef() {
  return P(attr(A::permanentBoosterExp)) * P(attr(A::iceExpBoost)) * P(attr(A::expCaviar));
}

float BoatStats::GetGlobalMinesPower() { return P(attr(A::minesPower)); }

float BoatStats::GetSpecialMinesPower(Currency::Type type) {
  switch (type) {
    case Currency::Type::Metall1:
      return P(medal(M::medalBronzeMining));
    case Currency::Type::Metall2:
      return P(medal(M::medalSilverMining));
    case Currency::Type::Metall3:
      return P(medal(M::medalGoldMining));
    // Currencies without a mining medal get the neutral factor, so a caller can multiply by the
    // result for any type.
    default:
      return 1.0f;
  }
}

}  // namespace dh::game
