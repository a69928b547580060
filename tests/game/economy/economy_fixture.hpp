#pragma once
// A small economy world: the shared variables (every currency in the main wallet), the attribute
// object and whatever a test adds, over a memory store that outlives the runtime so that a second
// fixture on the same store is a restart.
#include <memory>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/economy/attributes.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game::testing {

inline CurrencyDictionary everyCurrency(float amount = 0.0f) {
  CurrencyDictionary d;
  for (Currency::Type t : allCurrencyTypes())
    d.set(t, CurrencyData{std::string(currencyTypeName(t)), "", amount});
  return d;
}

// Points the global store at a test's store for as long as it lives, and back at none when it goes:
// a later test must never reach a store that was on an earlier test's stack.
struct StoreInUse {
  explicit StoreInUse(KeyValueStore& s) { setStore(&s); }
  ~StoreInUse() { setStore(nullptr); }
  StoreInUse(const StoreInUse&) = delete;
  StoreInUse& operator=(const StoreInUse&) = delete;
};

struct EconomyWorld {
  explicit EconomyWorld(MemoryStore& kept, bool withAttributes = true, RuntimeOptions options = {})
      : inUse(kept), store(&kept), runtime(std::move(options)) {
    variables = Variables::createIn(runtime.world().globals(), everyCurrency(), everyCurrency());
    variables.AddMissing();
    Variables::instance = nullptr;
    variables.Start();
    if (withAttributes) {
      SceneObject& o = runtime.graph().create("Attributes");
      attributes = &o.addBehaviour<Attributes>();
    }
  }
  ~EconomyWorld() {
    runtime.quit();
    if (Variables::instance == &variables) Variables::instance = nullptr;
  }
  EconomyWorld(const EconomyWorld&) = delete;
  EconomyWorld& operator=(const EconomyWorld&) = delete;

  CurrencyVariable& wallet() { return *variables.currency; }
  void give(Currency::Type type, float amount) { wallet().Set({type, amount}); }
  IntVariable& level(buy_types::StatType type) { return **variables.statCurrentLevel.find(type); }
  Attribute& attribute(AttributeId id) { return Attributes::instance->get(id); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime.step();
  }

  StoreInUse inUse;  // first: the store is released only after the runtime has gone
  MemoryStore* store;
  Runtime runtime;
  Variables variables;
  Attributes* attributes = nullptr;
};

}  // namespace dh::game::testing
