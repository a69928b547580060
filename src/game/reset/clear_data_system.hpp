#pragma once
// Starting over without leaving the scene: on `clearDataEvent` a fade covers the screen, then the
// progress is reset (boat levels, collections, the boat rebuilt at the start point, the shop and
// collections buttons locked), the store is emptied of the progress, and what the player keeps
// (wallets, markets, medals, bank, settings, consent, cohorts, once-per-installation flags, see
// docs/baits.md) is written back in the same frame, so that a restart shows what the screen shows.
#include <cstdint>
#include <string>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "game/state/stat_types.hpp"

namespace dh {
class SceneObject;
}

namespace dh::game {

struct ClearDataComponent {
  ecs::GlobalSignal* clearDataEvent = nullptr;
  ecs::GlobalVariable<std::int32_t>* boatLevel = nullptr;
  // The stat levels that start over, in order; the shared level variables of these stats.
  std::vector<buy_types::StatType> boatLevelStats;
  ecs::GlobalVariable<float>* boatCurrentHealth = nullptr;
  std::vector<ecs::GlobalVariable<std::int32_t>*> catchedFish;  // the collections' counts
  std::vector<ecs::GlobalVariable<float>*> dynamicBoatData;     // the boat's running values that start over
  std::vector<ecs::GlobalVariable<bool>*> powerUpBool;
  ecs::GlobalVariable<std::vector<std::int32_t>>* collectionLevels = nullptr;
  ecs::GlobalVariable<std::vector<float>>* boatSavedPos = nullptr;  // set to the start point
  SceneObject* fillCargoToContin = nullptr;  // the start wall; its first child is shown again
  // The store keys a new game keeps: exactly these, those that start with one of the prefixes,
  // those that end with one of the suffixes. Every other key goes.
  std::vector<std::string> keepKeys;
  std::vector<std::string> keepPrefixes;
  std::vector<std::string> keepSuffixes;
};

// Whether a new game keeps the store key `key` under `rules`.
[[nodiscard]] bool resetKeepsKey(const ClearDataComponent& rules, std::string_view key);

class ClearDataSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // The reset itself, in its order (the fade around it is the frame's part).
  void ClearData(ecs::Entity rules);

 private:
  void fade(float from, float to, bool hideAfter);

  ecs::Filter rules_;
  ecs::Filter boats_;
  ecs::Filter startPoints_;
  ecs::Filter overlays_;
  ecs::Filter collections_;
  ecs::Filter buttons_;
  ecs::Filter startWalls_;
};

}  // namespace dh::game
