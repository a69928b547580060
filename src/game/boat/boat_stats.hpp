#pragma once
// The boat's stats from the stat levels, the upgrade attributes and the medals. Stateless: every
// call reads the current levels, so a bought upgrade shows in the next call.
#include "game/state/currency.hpp"

namespace dh::game {

struct BoatStats {
  [[nodiscard]] static float GetHealth();
  [[nodiscard]] static float GetSpeed();
  [[nodiscard]] static float GetCargo();
  // The markets and medals that GetHealth and GetCargo add are in the scene.
  [[nodiscard]] static bool ExtrasLoaded();
  [[nodiscard]] static float GetPower();
  [[nodiscard]] static float GetRadius();
  [[nodiscard]] static float GetCrewSize();
  [[nodiscard]] static float GetRegen();
  [[nodiscard]] static float GetTeamBuilding();
  [[nodiscard]] static float GetArmor();
  [[nodiscard]] static float GetHeatResistance();
  [[nodiscard]] static float GetExpKoef();
  [[nodiscard]] static float GetGlobalMinesPower();
  [[nodiscard]] static float GetSpecialMinesPower(Currency::Type type);
};

}  // namespace dh::game
