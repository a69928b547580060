/*
 * Sells six resource packs for currency from the main wallet, each pack's reward following the
 * current income estimate. A new estimate enters through SetEstimate, whose callbacks refresh the
 * items, and each item then redraws its bound row. One IAPs object at a time is active, held in
 * the static instance; it builds the rows in start and also runs the fading notice shown when a
 * purchase cannot be paid.
 */
#include "game/mines/iaps.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/framework/float_extension.hpp"
#include "game/mines/mines_analytics.hpp"
#include "game/mines/resource_income_helper.hpp"
#include "game/state/currency_variable.hpp"

namespace dh::game {

// The added half gives a reward even when nothing is earned yet, and the result is rounded down to
// whole units. With timeValue 60, an estimate of 2 gives floor(2.5 * 60) = 150 and an estimate of
// 0 gives 30.
void ResourceItem::Refresh(const std::vector<Cost>& estimate) {
  const float e = ResourceIncomeHelper::GetRes(estimate, reward.type);
  reward.value = std::floor((e + 0.5f) * timeValue);
  // The rows redraw after the new reward: a row showing the previous estimate's amount would
  // promise what the press no longer gives.
  for (const auto& callback : onRefresh) callback();
}

bool ResourceItem::IsCanBuy() const {
  const CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr) return false;
  const CurrencyData* held = wallet->value().find(cost.type);
  return held != nullptr && held->value >= cost.value;
}

// A purchase that cannot be paid leaves the wallet untouched and raises the notice through the
// active IAPs, if there is one.
void ResourceItem::Buy() {
  CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr) return;
  if (!IsCanBuy()) {
    if (IAPs::instance != nullptr) IAPs::instance->RaiseNotEnough();
    return;
  }
  wallet->subtract(cost);
  wallet->add(reward);
  const std::string data = fmt::format("{} ({})", currencyTypeName(reward.type), formatRoundTrip(timeValue));
  reportMinesEvent("CrystallConsumption", "IAPExchanger", data);
  log::message("crystal exchanger: {} for {} crystals", data, formatRoundTrip(cost.value));
}

// Copies the scene's settings only. ResourceItems and the onUpdate callbacks point into the object
// that made them, so a copy must build its own in start. A new scene field has to be added to this
// list or copies will lose it.
IAPs::IAPs(const IAPs& o)
    : BehaviourOf<IAPs>(o),
      Money1(o.Money1),
      Money2(o.Money2),
      Money3(o.Money3),
      Caviar1(o.Caviar1),
      Caviar2(o.Caviar2),
      Caviar3(o.Caviar3),
      resourceItemUI(o.resourceItemUI),
      resourceParentUI(o.resourceParentUI),
      firstRowY(o.firstRowY),
      rowSpacing(o.rowSpacing),
      panelNotEnough(o.panelNotEnough) {}

// The comparison lets copies and passive objects be destroyed without disturbing the active one.
IAPs::~IAPs() {
  if (instance == this) instance = nullptr;
}

void IAPs::onDestroy() {
  if (instance == this) {
    instance = nullptr;
    Attribute::notEnoughNotice = nullptr;
  }
}

void IAPs::start() {
  if (instance != nullptr && instance != this) return;  // a second object stays passive
  instance = this;
  started_ = true;
  // Captures nothing and looks the instance up when called, so it does no harm if it outlives this
  // object.
  Attribute::notEnoughNotice = [] {
    if (instance != nullptr) instance->RaiseNotEnough();
  };
  // These are addresses of the object's own members, in the order in which the rows appear.
  ResourceItems = {&Money1, &Money2, &Money3, &Caviar1, &Caviar2, &Caviar3};
  float y = firstRowY;
  for (ResourceItem* item : ResourceItems) {
    // Registered before the row check, so an item keeps following the estimate even when no row
    // can be made for it.
    onUpdate.emplace_back([this, item] { item->Refresh(cachedPrice); });
    if (!resourceItemUI || resourceParentUI == nullptr) continue;
    SceneObject& row = graph().instantiate(*resourceItemUI.root, resourceParentUI);
    if (WidgetPart* w = row.part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
      w->widget()->rect.anchoredPosition.y -= y;
    // With firstRowY 10 and rowSpacing 50 the rows are lowered by 10, 60, 110 and so on; after six
    // rows y is 310, which is the height passed to fitContent.
    y += rowSpacing;
    if (UIIAPExchangers* ui = row.behaviour<UIIAPExchangers>()) ui->Bind(*item);
  }
  if (resourceParentUI != nullptr) fitContent(resourceParentUI->object(), y);
  // Sized from whatever estimate there is now (none yet: half a unit a minute).
  if (ResourceIncomeHelper::instance != nullptr) cachedPrice = ResourceIncomeHelper::instance->cachedPrice;
  // Comes after the rows are bound, so their callbacks redraw them with the amounts just worked
  // out.
  for (ResourceItem* item : ResourceItems) item->Refresh(cachedPrice);
  drawNotice();
}

void IAPs::SetEstimate(const std::vector<Cost>& estimate) {
  cachedPrice = estimate;
  for (const auto& callback : onUpdate) callback();
}

void IAPs::update() {
  if (!started_) return;
  // Idle only when the countdown has run out and the panel is already invisible. A panel still
  // showing after the countdown gets one more draw, which hides it.
  if (alphaNotEnough <= 0.0f && (panelNotEnough == nullptr || panelNotEnough->alpha == 0.0f)) return;
  alphaNotEnough -= time().deltaTime;
  drawNotice();
}

void IAPs::drawNotice() {
  if (panelNotEnough == nullptr) return;
  // Clamping keeps the notice fully opaque while the countdown is above 1 and fades it over the
  // last unit: 2.5 gives 1, 0.4 gives 0.4 and -0.1 gives 0. It takes input only while visible.
  const float alpha = std::clamp(alphaNotEnough, 0.0f, 1.0f);
  panelNotEnough->alpha = alpha;
  panelNotEnough->interactable = alpha > 0.0f;
  panelNotEnough->blocksRaycasts = alpha > 0.0f;
}

void UIIAPExchangers::Bind(ResourceItem& resource) {
  // The row keeps a pointer and not a copy, so later redraws read the item's current reward and
  // price.
  item = &resource;
  if (btnBuy != nullptr) btnBuy->onClick = [this] {
      if (item != nullptr) item->Buy();
    };
  if (icon != nullptr && !resource.icon.empty()) icon->sprite = resource.icon;
  Refresh();
  // The callback captures this row, so it must be gone from the item before the row is; onDestroy
  // sees to that.
  resource.onRefresh.emplace_back([this] { Refresh(); });
  language_.reset([this] { Refresh(); });
}

void UIIAPExchangers::Refresh() {
  if (item == nullptr) return;
  if (nameText != nullptr) nameText->text = Translator::Translate(item->name);
  if (rewardText != nullptr) rewardText->text = FloatExtension::Format(item->reward.value);
  if (priceText != nullptr) priceText->text = formatRoundTrip(item->cost.value);
  setShown(soldPanel, false);
}

void UIIAPExchangers::onDestroy() {
  language_.dispose();
  // The item's callbacks know this row: they go with it.
  if (item != nullptr) item->onRefresh.clear();
  // Buying and redrawing both test this pointer, so a late call does nothing.
  item = nullptr;
}

}  // namespace dh::game
