/*
 * Multiplies a factor for the tier by the medal level, then doubles the result at the top level:
 * gold cargo is 9900 at level 99 and 20000 at 100.
 */
#include "game/economy/balance_medal.hpp"

namespace dh::game {

namespace {

// Tiers outside 1 to 3 get a factor of 10. Only fishing power and cargo come through here; the
// other bonuses compute their factor from the tier number.
float byTier(int medalLvl, float bronze, float silver, float gold) {
  switch (medalLvl) {
    case 1:
      return bronze;
    case 2:
      return silver;
    case 3:
      return gold;
    default:
      return 10.0f;
  }
}

// factor × lvl × k, in that order.
float scaled(float factor, int lvl) {
  return factor * static_cast<float>(lvl) * BalanceMedal::GetKoefMaxLevel(lvl);
}

}  // namespace

float BalanceMedal::GetKoefMaxLevel(int lvl) {
  // Tests for equality, so a level above 100 would count single again.
  return lvl == maxLevelMedals ? 2.0f : 1.0f;
}

float BalanceMedal::FishingPowerValue(int lvl, int medalLvl) {
  return scaled(byTier(medalLvl, 1000, 3000, 8000), lvl);
}
float BalanceMedal::CargoValue(int lvl, int medalLvl) {
  return scaled(byTier(medalLvl, 50, 70, 100), lvl);
}
float BalanceMedal::HitPointsValue(int lvl, int medalLvl) {
  // The tier is shifted by one, giving factors of 4, 6 and 8.
  return scaled(2.0f * static_cast<float>(medalLvl + 1), lvl);
}
float BalanceMedal::RegenValue(int lvl, int medalLvl) {
  return scaled(0.04f * static_cast<float>(medalLvl + 1), lvl);
}
float BalanceMedal::HeatResistanceValue(int lvl, int medalLvl) {
  return scaled(0.5f * static_cast<float>(medalLvl + 1), lvl);
}
float BalanceMedal::MiningMetall(int lvl, int medalLvl) {
  // No shift here, so tier 0 yields nothing.
  return scaled(0.25f * static_cast<float>(medalLvl), lvl);
}
float BalanceMedal::CriticalResourceValue(int lvl, int medalLvl) {
  return scaled(0.2f * static_cast<float>(medalLvl), lvl);
}
float BalanceMedal::CriticalExpValue(int lvl, int medalLvl) {
  return scaled(0.2f * static_cast<float>(medalLvl), lvl);
}

}  // namespace dh::game
