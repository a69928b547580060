/*
 * Connects the saved shared variables to the scene. VariablesObject creates them in the world's
 * globals when it awakes, using the catalogue's wallets, and publishes them as
 * Variables::instance. The catalogue and the experience fixer reach them through that pointer when
 * they start and do nothing while it is null, so the variables' object has to awake before they
 * start. registerStateObjects describes these behaviours and their records to the scene's type
 * registry.
 */
#include "game/state/state_objects.hpp"

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/line_renderer.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/state/currency_variable.hpp"

namespace dh::game {

CurrencyDictionary CurrencyCatalogue::wallet() const {
  CurrencyDictionary d;
  for (const CurrencyEntry& e : currencies) d.set(e.type, e.data);
  return d;
}

CurrencyDictionary CurrencyCatalogue::emptyWallet() const {
  CurrencyDictionary d;
  for (const CurrencyEntry& e : currencies) {
    // A copy is changed, so the catalogue keeps its amounts: an entry of 50 gives 50 in wallet()
    // and 0 here.
    CurrencyData data = e.data;
    data.value = 0.0f;
    d.set(e.type, data);
  }
  return d;
}

void CurrencyCatalogue::start() {
  if (Variables::instance == nullptr) return;
  if (Variables::instance->currency != nullptr) completeWallet(*Variables::instance->currency, wallet());
  if (Variables::instance->onBoatCurrency != nullptr)
    completeWallet(*Variables::instance->onBoatCurrency, emptyWallet());
}

// The instance points at a member of this object and would dangle once it is gone. The comparison
// keeps a second VariablesObject from clearing the first one's pointer.
VariablesObject::~VariablesObject() {
  if (Variables::instance == &variables) Variables::instance = nullptr;
}

void VariablesObject::awake() {
  ecs::World* world = graph().world();
  if (world == nullptr) return;
  const CurrencyDictionary wallet = catalogue != nullptr ? catalogue->wallet() : CurrencyDictionary{};
  const CurrencyDictionary onBoat = catalogue != nullptr ? catalogue->emptyWallet() : CurrencyDictionary{};
  // This replaces the whole struct, so the start levels and AddMissing must come after it.
  // createIn makes no entry for none, so a StartLevel left at its default stat is not found below
  // and is skipped.
  variables = Variables::createIn(world->globals(), wallet, onBoat);
  // A new game's levels are the variables' initial values: a saved level still wins.
  for (const StartLevel& s : startLevels)
    if (IntVariable* const* level = variables.statCurrentLevel.find(s.stat); level != nullptr && *level != nullptr)
      (*level)->setInitialValue(s.level);
  variables.AddMissing();
  // Published last, so that nobody finds the instance before its levels are set up.
  variables.Start();
}

// Changes nothing if an instance is already set, but takes the place if it has become free since
// awake.
void VariablesObject::start() { variables.Start(); }

// The destructor makes the same test; whichever runs second finds nothing left to clear.
void VariablesObject::onDestroy() {
  if (Variables::instance == &variables) Variables::instance = nullptr;
}

void ExpValueFixerObject::start() {
  if (Variables::instance == nullptr) return;
  ExpValueFixer fixer{Variables::instance->boatCurrentExp};
  fixer.Start();
}

void registerStateObjects(SceneTypes& types) {
  types.record<CurrencyData>("CurrencyData")
      .field("name", &CurrencyData::name)
      .field("icon", &CurrencyData::icon)
      .field("value", &CurrencyData::value)
      .field("primary", &CurrencyData::primary)
      .field("special", &CurrencyData::special)
      .field("forceShow", &CurrencyData::forceShow);
  types.record<CurrencyEntry>("CurrencyEntry").field("type", &CurrencyEntry::type).field("data", &CurrencyEntry::data);
  types.record<StartLevel>("StartLevel").field("stat", &StartLevel::stat).field("level", &StartLevel::level);
  // The names come from statTypeName, so the registered enumeration cannot drift from the name
  // table. The loop includes none, the default of StartLevel.
  std::vector<std::pair<std::string, buy_types::StatType>> stats;
  for (int i = 0; i < buy_types::statTypeCount; ++i) {
    const auto t = static_cast<buy_types::StatType>(i);
    stats.emplace_back(std::string(statTypeName(t)), t);
  }
  types.enumeration<buy_types::StatType>("StatType", stats);
  types.behaviour<CurrencyCatalogue>("CurrencyCatalogue").field("currencies", &CurrencyCatalogue::currencies);
  types.behaviour<VariablesObject>("Variables")
      .field("catalogue", &VariablesObject::catalogue)
      .field("startLevels", &VariablesObject::startLevels);
  types.behaviour<ExpValueFixerObject>("ExpValueFixer");
}

}  // namespace dh::game
