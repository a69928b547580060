#pragma once
// The scene objects of the game state: the currency catalogue, the shared variables and the fixer
// of the legacy experience. Each is a behaviour on an object of the main scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/behaviour.hpp"
#include "game/state/boat_current_exp.hpp"
#include "game/state/currency.hpp"
#include "game/state/stat_types.hpp"
#include "game/state/variables.hpp"

namespace dh {
class SceneTypes;
}

namespace dh::game {

// One currency as the catalogue knows it: its display record and a new game's amount.
struct CurrencyEntry {
  Currency::Type type = Currency::Type::Money;
  CurrencyData data;
};

// Every currency's display record and a new game's amount. When it starts it completes the main
// wallet with the currencies an older save lacks (their catalogue amounts) and the on-board wallet
// with them at 0, so that no catch or sale meets a currency its wallet does not list.
class CurrencyCatalogue : public BehaviourOf<CurrencyCatalogue> {
 public:
  std::vector<CurrencyEntry> currencies;

  [[nodiscard]] CurrencyDictionary wallet() const;
  [[nodiscard]] CurrencyDictionary emptyWallet() const;
  void start() override;
};

// A stat's level in a new game.
struct StartLevel {
  buy_types::StatType stat = buy_types::StatType::none;
  int level = 0;
};

// The shared variables' scene object. It creates them (with a new game's wallet from the catalogue
// and the new game's stat levels) when the scene comes to life, so that every system finds them,
// and becomes `Variables::instance` unless one exists.
class VariablesObject : public BehaviourOf<VariablesObject> {
 public:
  CurrencyCatalogue* catalogue = nullptr;
  std::vector<StartLevel> startLevels;
  Variables variables;

  VariablesObject() = default;
  VariablesObject(const VariablesObject& other)
      : BehaviourOf<VariablesObject>(other), catalogue(other.catalogue), startLevels(other.startLevels) {}
  ~VariablesObject() override;
  void awake() override;
  void start() override;
  void onDestroy() override;
};

class ExpValueFixerObject : public BehaviourOf<ExpValueFixerObject> {
 public:
  void start() override;
};

// Registers Variables, ExpValueFixer and CurrencyCatalogue (with their records).
void registerStateObjects(SceneTypes& types);

}  // namespace dh::game
