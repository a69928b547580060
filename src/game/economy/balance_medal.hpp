#pragma once
// Medal bonuses by medal level and tier (1 bronze, 2 silver, 3 gold).
namespace dh::game {

struct BalanceMedal {
  static constexpr int maxLevelMedals = 100;

  // A medal at its top level counts double.
  [[nodiscard]] static float GetKoefMaxLevel(int lvl);

  [[nodiscard]] static float FishingPowerValue(int lvl, int medalLvl);
  [[nodiscard]] static float CargoValue(int lvl, int medalLvl);
  [[nodiscard]] static float HitPointsValue(int lvl, int medalLvl);
  [[nodiscard]] static float RegenValue(int lvl, int medalLvl);
  [[nodiscard]] static float HeatResistanceValue(int lvl, int medalLvl);
  [[nodiscard]] static float MiningMetall(int lvl, int medalLvl);
  [[nodiscard]] static float CriticalResourceValue(int lvl, int medalLvl);
  [[nodiscard]] static float CriticalExpValue(int lvl, int medalLvl);
};

}  // namespace dh::game
