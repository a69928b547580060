/*
 * Fills strips with one counter per currency and keeps each counter's text in step with its
 * wallet. The spawning system copies a strip's template when a currency first qualifies, places
 * the copy and binds its ValueUpdater, which from then on redraws through its wallet subscription.
 * OfflineRewardSetTarget waits for a primary strip to hold two children and then hands the first
 * one's widget to the bank. Both systems try again on later updates until the wallet and counters
 * are there.
 */
#include "game/economy/currency_strip.hpp"

#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/offline_reward.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/framework/float_extension.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

void ValueUpdater::Bind(Currency::Type type, CurrencyVariable& wallet) {
  type_ = type;
  wallet_ = &wallet;
  if (text == nullptr)
    if (WidgetPart* w = object().part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
      text = w->widget()->text();
  // Dropping the old subscription first keeps a second Bind from leaving the counter listening to
  // the earlier wallet.
  subscription_.dispose();
  subscription_ = wallet.subscribe([this](std::span<const CurrencyDictionary>) { Refresh(); });
  Refresh();
}

// Leaves the text as it is until Bind has run and the wallet holds this currency.
void ValueUpdater::Refresh() {
  if (text == nullptr || wallet_ == nullptr || !wallet_->value().contains(type_)) return;
  text->text = FloatExtension::FormatWhole(wallet_->Get(type_));
}

void SpawnCurrenciesByTypeSystem::onAwake() {
  strips_ = world().filter().with<CurrencySpawnerComponent>().build();
  // Spawn skips types listed in this set, so it has to be empty before the first counters are
  // made.
  for (ecs::Entity e : strips_) world().get<CurrencySpawnerComponent>(e).initedCurrencies.clear();
  Spawn();
}

void SpawnCurrenciesByTypeSystem::onUpdate(float) {
  if (wallet_ == nullptr) wallet_ = mainWalletOrNull();
  if (wallet_ != nullptr && wallet_->isPublished()) Spawn();
}

void SpawnCurrenciesByTypeSystem::Spawn() {
  ecs::World& w = world();
  for (ecs::Entity e : strips_) {
    CurrencySpawnerComponent& strip = w.get<CurrencySpawnerComponent>(e);
    if (strip.currencies == nullptr) strip.currencies = mainWalletOrNull();
    if (strip.currencies == nullptr || strip.parent == nullptr || !strip.counter) continue;
    strip.currencies->value().forEach([&](Currency::Type type, const CurrencyData& data) {
      if (data.primary != strip.primary || data.special) return;
      // Written as a negated comparison, so a NaN amount counts as not positive too.
      if (!(data.value > 0.0f) && !data.forceShow) return;
      // The insert doubles as the test: a type already in the set has its counter and is skipped.
      if (!strip.initedCurrencies.insert(type).second) return;
      SceneObject& copy = strip.parent->object().graph().instantiate(*strip.counter.root, strip.parent);
      // The set already includes this type, so the first counter moves by 0 and, at a spacing of
      // 200, the third by 400.
      if (WidgetPart* part = copy.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
        part->widget()->rect.anchoredPosition.x +=
            strip.spacing * static_cast<float>(strip.initedCurrencies.size() - 1);
      if (auto* t = copy.behaviour<CurrencyTemplate>()) {
        if (t->image != nullptr) t->image->sprite = currencyIcon(type);
        if (t->valueUpdater != nullptr) t->valueUpdater->Bind(type, *strip.currencies);
      }
    });
  }
}

void OfflineRewardSetTarget::onAwake() {
  rewards_ = world().filter().with<OfflineRewardComponent>().without<InitializedMarker>().build();
  strips_ = world().filter().with<CurrencySpawnerComponent>().build();
}

void OfflineRewardSetTarget::onUpdate(float) {
  ecs::World& w = world();
  for (ecs::Entity e : rewards_) {
    for (ecs::Entity s : strips_) {
      const CurrencySpawnerComponent& strip = w.get<CurrencySpawnerComponent>(s);
      if (!strip.primary) continue;
      // Leaves the whole update, not just this strip; the rewards still unmarked are tried again
      // next time.
      if (strip.parent == nullptr || strip.parent->childCount() < 2) return;
      OfflineReward* bank = w.get<OfflineRewardComponent>(e).offlineReward;
      if (bank != nullptr)
        if (WidgetPart* part = strip.parent->child(0)->object().part<WidgetPart>())
          bank->coinTarget = part->widget();
      // The marker takes the entity out of `rewards_`, so the target is set once.
      w.add<InitializedMarker>(e);
      break;
    }
  }
}

}  // namespace dh::game
