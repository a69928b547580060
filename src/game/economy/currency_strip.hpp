#pragma once
// The currency strips: rows of currency counters that grow as the player earns currencies, and the
// system that takes the bank's coin target from the primary strip.
#include <set>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global.hpp"
#include "ecs/system.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/ui/widget.hpp"
#include "game/state/currency.hpp"

namespace dh {
class Transform;
}

namespace dh::game {

class CurrencyVariable;
class OfflineReward;

// A counter's text: one currency of one wallet, redrawn when the wallet changes.
class ValueUpdater : public BehaviourOf<ValueUpdater> {
 public:
  ui::Text* text = nullptr;  // its own widget's when empty

  ValueUpdater() = default;
  ValueUpdater(const ValueUpdater& o) : BehaviourOf<ValueUpdater>(o), text(o.text) {}
  void Bind(Currency::Type type, CurrencyVariable& wallet);
  void Refresh();
  void onDestroy() override { subscription_.dispose(); }

 private:
  Currency::Type type_ = Currency::Type::Money;
  CurrencyVariable* wallet_ = nullptr;
  ecs::Subscription subscription_;
};

// On a counter template: its picture and its text.
class CurrencyTemplate : public BehaviourOf<CurrencyTemplate> {
 public:
  ui::Image* image = nullptr;
  ValueUpdater* valueUpdater = nullptr;
};

struct CurrencySpawnerComponent {
  Transform* parent = nullptr;  // where counters are placed, side by side
  Template counter;             // a CurrencyTemplate
  bool primary = false;         // this strip shows the primary currencies
  CurrencyVariable* currencies = nullptr;  // the main wallet when left empty (it lives in another scene)
  std::set<Currency::Type> initedCurrencies;
  float spacing = 200.0f;  // counters are placed this far apart, in the order they appear
};

class SpawnCurrenciesByTypeSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;
  void Spawn();

 private:
  ecs::Filter strips_;
  CurrencyVariable* wallet_ = nullptr;
};

struct OfflineRewardComponent {
  OfflineReward* offlineReward = nullptr;
};

// Takes the coins' target from the primary strip once it shows two counters.
class OfflineRewardSetTarget : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter rewards_;
  ecs::Filter strips_;
};

}  // namespace dh::game
