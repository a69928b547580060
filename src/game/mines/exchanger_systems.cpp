/*
 * Fills the exchanger window with the offers of the exchanger nearest to the active boat and
 * carries out the trades pressed there. SetupExchangerInterfaceSystem builds one row per offer and
 * copies the offer's values into the row's ExchangerEntryComponent. A press only puts
 * OnClickMarker on the row's entity; ExchangeSystem later finds the marker, checks the wallet,
 * trades and removes it. The two systems thus share nothing but the row entities and the main
 * wallet.
 */
#include "game/mines/exchanger_systems.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <limits>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/widget.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/base/sell_system.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/framework/float_extension.hpp"
#include "game/mines/exchanger_components.hpp"
#include "game/mines/mine_components.hpp"
#include "game/mines/nearest_structure.hpp"
#include "game/mines/mines_analytics.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

// Each side is judged on its own against the first offer, which is enough to find any difference.
// Offers of A for B and A for C keep A's icon on the paying side and show the many-currencies
// picture on the receiving side. Without offers both sides show that picture.
std::pair<std::string, std::string> ExchangerProvider::iconsFor(const std::vector<ExchangeData>& offers,
                                                                const std::string& many) {
  if (offers.empty()) return {many, many};
  const ExchangeData& first = offers.front();
  bool manyFrom = false;
  bool manyTo = false;
  for (const ExchangeData& offer : offers) {
    manyFrom = manyFrom || offer.fromCurrencyType != first.fromCurrencyType;
    manyTo = manyTo || offer.toCurrencyType != first.toCurrencyType;
  }
  return {manyFrom ? many : currencyIcon(first.fromCurrencyType), manyTo ? many : currencyIcon(first.toCurrencyType)};
}

// Either picture may be missing on a structure. Those present are switched to the sprite shape as
// well, whatever shape the scene gave them.
void ExchangerProvider::awake() {
  const auto [from, to] = iconsFor(component.exhangeList, iconIfManyCurrencies);
  for (auto [visual, sprite] : {std::pair{fromImage, from}, std::pair{toImage, to}}) {
    if (visual == nullptr) continue;
    visual->shape = VisualShape::sprite;
    visual->sprite = sprite;
  }
}

namespace {

// Holding exactly the price is enough. A currency the wallet has no record of counts as not
// payable, even for a price of zero.
bool canPay(const ExchangerEntryComponent& entry) {
  const CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr) return false;
  const CurrencyData* held = wallet->value().find(entry.fromCurrencyType);
  return held != nullptr && held->value >= entry.fromValue;
}

}  // namespace

void SetupExchangerInterfaceSystem::onAwake() {
  ecs::World& w = world();
  windows_ = w.filter().with<ExchangerInterfaceComponent>().build();
  exchangers_ = w.filter().with<ExchangerComponent>().build();
  entered_ = w.filter().with<ExchangerComponent, TriggerEnterContact>().build();
  boats_ = w.filter().with<BoatComponent, InitializedMarker, ActiveMarker>().build();
}

// Serves the first window found and does nothing without one. InitializedMarker on the window
// means that its rows match the nearest exchanger.
void SetupExchangerInterfaceSystem::onUpdate(float) {
  ecs::World& w = world();
  auto first = windows_.begin();
  if (first == windows_.end()) return;
  const ecs::Entity windowEntity = *first;
  ExchangerInterfaceComponent& ui = w.get<ExchangerInterfaceComponent>(windowEntity);

  // Entering an exchanger's trigger takes the marker away. It comes back further down once the
  // list is known to match, so without an active boat or a nearest exchanger it stays off.
  for (ecs::Entity e : entered_) {
    ui.exchangerProvider = e;
    if (w.has<InitializedMarker>(windowEntity)) w.remove<InitializedMarker>(windowEntity);
  }

  const Transform* boat = activeBoat(w, boats_);
  if (boat == nullptr) return;
  const ecs::Entity nearest = nearestOnThePlane<ExchangerComponent>(w, exchangers_, *boat);
  if (nearest.isNull()) return;
  ui.exchangerProvider = nearest;
  // The rows are kept while the same exchanger stays nearest; only the marker is restored. Changes
  // made to its offer list in the meantime are therefore not picked up.
  if (nearest == ui.shownExchanger) {
    if (!w.has<InitializedMarker>(windowEntity)) w.add<InitializedMarker>(windowEntity);
    return;
  }
  ui.shownExchanger = nearest;
  ++ui.rebuilds;

  if (ui.entriesParent != nullptr) {
    SceneGraph& graph = ui.entriesParent->object().graph();
    // The child pointers are copied first so that the loop does not walk the parent's own list
    // while its children are being destroyed.
    const std::vector<Transform*> old(ui.entriesParent->children().begin(), ui.entriesParent->children().end());
    for (Transform* child : old) graph.destroy(child->object());
    if (ui.entry) {
      const ExchangerComponent& exchanger = w.get<ExchangerComponent>(nearest);
      int index = 0;
      for (const ExchangeData& offer : exchanger.exhangeList) {
        // With the default rowStep of 106 the first three rows sit at 0, -106 and -212.
        SceneObject& row = graph.instantiate(*ui.entry.root, ui.entriesParent);
        // Rows stack down from the top of the list.
        if (WidgetPart* part = row.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
          part->widget()->rect.anchoredPosition.y = -ui.rowStep * static_cast<float>(index);
        // Advanced before the entry check, so a row whose template has no entry component still
        // takes up its place and later rows do not overlap it.
        ++index;
        ExchangerEntryComponent* entry = w.tryGet<ExchangerEntryComponent>(row.entity());
        if (entry == nullptr) continue;
        // The row keeps its own copy of the offer, so ExchangeSystem can trade without going back
        // to the exchanger.
        entry->fromCurrencyType = offer.fromCurrencyType;
        entry->toCurrencyType = offer.toCurrencyType;
        entry->fromValue = offer.fromValue;
        entry->toValue = offer.toValue;
        if (entry->iconFrom != nullptr) entry->iconFrom->sprite = currencyIcon(offer.fromCurrencyType);
        if (entry->iconTo != nullptr) entry->iconTo->sprite = currencyIcon(offer.toCurrencyType);
        if (entry->fromText != nullptr) entry->fromText->text = FloatExtension::Format(offer.fromValue);
        if (entry->toText != nullptr) entry->toText->text = FloatExtension::Format(offer.toValue);
        if (entry->exchange != nullptr) {
          const ecs::Entity rowEntity = row.entity();
          // The callback holds the entity and not the entry's address, and checks that the row
          // still exists when pressed. Several presses before the marker is handled count as one.
          entry->exchange->onClick = [&w, rowEntity] {
            if (w.isAlive(rowEntity) && !w.has<OnClickMarker>(rowEntity)) w.add<OnClickMarker>(rowEntity);
          };
          // Sets the first state of the button; ExchangeSystem renews it on every update.
          entry->exchange->interactable = canPay(*entry);
        }
      }
    }
  }
  if (!w.has<InitializedMarker>(windowEntity)) w.add<InitializedMarker>(windowEntity);
}

void ExchangeSystem::onAwake() {
  ecs::World& w = world();
  clicked_ = w.filter().with<ExchangerEntryComponent, OnClickMarker>().build();
  entries_ = w.filter().with<ExchangerEntryComponent>().build();
}

// Does nothing without a main wallet. Nothing here checks the balance, so a new caller must do so
// first, as onUpdate does with canPay.
void ExchangeSystem::Exchange(const ExchangeData& offer) {
  CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr) return;
  wallet->subtract(CurrencyTuple{offer.fromCurrencyType, offer.fromValue});
  wallet->add(CurrencyTuple{offer.toCurrencyType, offer.toValue});
  const std::string_view from = currencyTypeName(offer.fromCurrencyType);
  const std::string_view to = currencyTypeName(offer.toCurrencyType);
  // Spending hard currency is reported twice, once as consumption and once as the exchange below.
  // An offer that costs none of it gives only the second report.
  if (offer.fromCurrencyType == Currency::Type::HardCurrency && offer.fromValue > 0.0f)
    reportMinesEvent("CrystallConsumption", "Exchanger", fmt::format("{} {}", to, formatRoundTrip(offer.toValue)));
  reportMinesEvent("Exchange", "Exchanger",
                   fmt::format("{} {} => {} {}", from, formatRoundTrip(offer.fromValue), to, formatRoundTrip(offer.toValue)));
}

void ExchangeSystem::onUpdate(float) {
  ecs::World& w = world();
  bool changed = false;
  // The wallet is checked again for each press. With 10 held and two rows costing 6 pressed in one
  // frame, the first leaves 4 and the second buys nothing.
  for (ecs::Entity e : clicked_) {
    const ExchangerEntryComponent& entry = w.get<ExchangerEntryComponent>(e);
    // A press that reaches here while the wallet cannot pay (the button was drawn pressable a frame
    // ago) would drive the wallet below zero: it buys nothing.
    if (canPay(entry))
      Exchange(ExchangeData{entry.fromCurrencyType, entry.toCurrencyType, entry.fromValue, entry.toValue});
    // Removed whether or not the trade went through; a refused press would otherwise be tried
    // again on later updates and could buy once the wallet had filled.
    w.remove<OnClickMarker>(e);
    changed = true;
  }
  // Committed once after the loop, so the filter is not changed while it is being walked.
  if (changed) w.commit();
  // Runs after the trades so that buttons reflect the new balance, and on every update because the
  // wallet can also change elsewhere.
  for (ecs::Entity e : entries_) {
    ExchangerEntryComponent& entry = w.get<ExchangerEntryComponent>(e);
    if (entry.exchange != nullptr) entry.exchange->interactable = canPay(entry);
  }
}

}  // namespace dh::game
