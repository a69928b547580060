#pragma once
// A fish template: its record and the inputs from which `Generate` derives its catch and value
// stats. Generation is an authoring step (the `tools fish` command); the game only carries the
// values it wrote.
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/fish/fish_component.hpp"

namespace dh::game {

struct FishProvider {
  enum class FishSizeClasses : std::int32_t { normal = 0, small = 1, big = 2 };

  FishComponent component;
  FishSizeClasses fishSizeClass = FishSizeClasses::normal;
  std::int32_t FishLvl = 0;
  std::int32_t countCaviar = 0;  // caviar in the fish's value
  float plateMoneyKoef = 1.0f;   // factor on the money value
  float plateHPKoef = 1.0f;      // factor on health

  // Writes health, exp, size, minTimeCatching, behaviorType, the movement states, the timers'
  // cooldowns, damage, detectionRadius, baseCost and cost from the level, size class, movement class
  // (`component.FishClass`) and season (`component.season`). Fields a class does not set keep the
  // template's values.
  void Generate();
};

[[nodiscard]] std::optional<FishProvider::FishSizeClasses> parseFishSizeClass(std::string_view name);

}  // namespace dh::game
