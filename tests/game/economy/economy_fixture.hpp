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
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tween/tween_manager.hpp"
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

// A test's own scene over an economy world without attributes, started, stopped and restarted on one
// store as the game is: a restart reads back only what the store kept.
struct RestartableScene {
  RestartableScene(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}
  virtual ~RestartableScene() { stop(); }
  RestartableScene(const RestartableScene&) = delete;
  RestartableScene& operator=(const RestartableScene&) = delete;

  // Content types must be registered by the caller (app::registerContentTypes) before the first start.
  void start() {
    sea = std::make_unique<EconomyWorld>(store, false);
    static_cast<void>(sea->runtime.scenes().loadSceneFromText(name_, text_));
    loaded();
    frames(1);
  }
  void stop() {
    if (!sea) return;
    sea.reset();
    tween::tweens().killAll();
    setStore(nullptr);
  }
  void restart() {
    stop();
    setStore(&store);
    start();
  }
  void frames(int n) { sea->frames(n); }
  ecs::World& world() { return sea->runtime.world(); }

  MemoryStore store;
  std::unique_ptr<EconomyWorld> sea;

 protected:
  // Between the scene's load and its first frame, for what a test sets on a first start.
  virtual void loaded() {}

 private:
  std::string name_;
  std::string text_;
};

}  // namespace dh::game::testing
