#pragma once
// The provider of a fish entity. On a fish template it carries the record's values and the inputs
// from which `Generate` derives its catch and value stats; generation is an authoring step (the
// `tools fish` command) and the game only carries the values it wrote. At run time it colours and
// animates its fish.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/scene/provider.hpp"
#include "game/fish/fish_component.hpp"

namespace dh::game {

class FishProvider : public Provider<FishComponent> {
 public:
  enum class FishSizeClasses : std::int32_t { normal = 0, small = 1, big = 2 };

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

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<FishProvider>(*this);
  }
  // Finds the model and keeps its colour as the living colour.
  void start() override;
  // Animates the fish from its entity's record.
  void update() override;
};

[[nodiscard]] std::optional<FishProvider::FishSizeClasses> parseFishSizeClass(std::string_view name);

}  // namespace dh::game
