/*
 * Shows the medal sets: a row per medal, a buy panel per set, the reward windows and the tabs.
 * Attributes::buildMedalScreen copies the row template for each medal and binds the rows and the
 * panel to their data. A click on the panel goes to MedalAttributes, and the medals it returns go
 * to a reward window found through UIMedalData::instance, which also supplies the tier icons and
 * colours. Rows and panels redraw when the wallet changes. The reward windows must stop their
 * tweens before they go, since the callbacks hold pointers to them.
 */
#include "game/economy/medals_ui.hpp"

#include <fmt/format.h>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attributes.hpp"
#include "game/economy/medal_attributes.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/framework/float_extension.hpp"
#include "game/state/currency_variable.hpp"

namespace dh::game {

namespace {

using tween::Ease;

// Every tween of a window is aimed at the window, so that hiding or destroying it stops them all.
tween::Tween& aimed(tween::Tween& t, const void* window) {
  t.setTarget(window);
  return t;
}

// The start scale is set at once, not when the delay ends, so a widget that starts at 0 stays
// hidden while it waits.
void scaleTo(const void* window, ui::Widget* w, float from, float to, float duration, float delay,
             Ease ease) {
  if (w == nullptr) return;
  w->rect.localScale = glm::vec3(from);
  auto t = tween::tweens().scale(&w->rect.localScale, to, duration);
  aimed(t, window).setDelay(delay).setEase(ease);
}

void setAlpha(ui::Text* text, float alpha) {
  if (text != nullptr) text->color.a = alpha;
}

ui::Widget* ownerOf(ui::Image* image) {
  return image != nullptr ? image->owner : nullptr;
}

// The medal's own picture is set before the tier is looked up, so it appears even while no tier
// data exists; the tier icon and colour then keep their old values.
void tintAsTier(ui::Image* icon, ui::Image* medalIcon, const Attribute& medal, int tierIndex) {
  if (icon != nullptr && !medal.icon.empty()) icon->sprite = medal.icon;
  const MedalType* type = UIMedalData::instance != nullptr ? UIMedalData::instance->type(tierIndex) : nullptr;
  if (type == nullptr) return;
  if (medalIcon != nullptr) medalIcon->sprite = type->icon;
  if (icon != nullptr) icon->color = type->color;
}

}  // namespace

// --- UIMedalData

UIMedalData::~UIMedalData() {
  // A second instance never took the pointer, so its end must not clear the first one's.
  if (instance == this) instance = nullptr;
}

void UIMedalData::awake() {
  if (instance == nullptr) instance = this;
  // The shop builds the medal rows when its attributes are made, which may be before this window
  // woke: those rows get their medal and colour now.
  if (instance != this) return;
  std::vector<UIMedalItem*> waiting;
  // The list is swapped out before the loop because tint() erases from waitingForTiers and may add
  // the row again, which would upset a loop over the list itself.
  waiting.swap(UIMedalItem::waitingForTiers);
  for (UIMedalItem* row : waiting)
    if (row->stat != nullptr) row->tint();
}

void UIMedalData::onDestroy() {
  if (instance == this) instance = nullptr;
}

// The index counts from 0 (bronze 0, silver 1, gold 2). The negative test comes before the cast,
// which would turn -1 into a huge number. Callers must handle null.
const MedalType* UIMedalData::type(int tierIndex) const {
  if (tierIndex < 0 || static_cast<std::size_t>(tierIndex) >= medalTypes.size()) return nullptr;
  return &medalTypes[static_cast<std::size_t>(tierIndex)];
}

// --- UIMedalItem

UIMedalItem::UIMedalItem(const UIMedalItem& o)
    : BehaviourOf<UIMedalItem>(o),
      icon(o.icon),
      medalIcon(o.medalIcon),
      NameText(o.NameText),
      description(o.description),
      LvlText(o.LvlText),
      PriceText(o.PriceText),
      image(o.image),
      btnUpgrade(o.btnUpgrade),
      medalTypeIdx(o.medalTypeIdx),
      progressBar(o.progressBar),
      maxPanel(o.maxPanel) {}

// Ties the row to one medal and draws it. The copy constructor does not carry over the medal or
// the subscriptions, so a row made from the template needs this call. Binding again replaces the
// earlier subscriptions.
void UIMedalItem::Bind(Attribute& medal, int tierIndex) {
  stat = &medal;
  medalTypeIdx = tierIndex;
  if (btnUpgrade != nullptr) btnUpgrade->onClick = [this] { stat->Upgrade(); };
  subscription_.dispose();
  if (CurrencyVariable* wallet = mainWalletOrNull())
    subscription_ = wallet->subscribe([this](std::span<const CurrencyDictionary>) { Refresh(); });
  auto drawName = [this] {
    if (NameText != nullptr && stat != nullptr) NameText->text = Translator::Translate(stat->shownName());
  };
  // The handler outlives this call, so it holds its own copy of drawName; the full refresh also
  // rebuilds the description in the new language.
  language_.reset([this, drawName] {
    drawName();
    Refresh();
  });
  drawName();
  // Needs stat, which tint() dereferences without a test.
  tint();
  makeFillBar(progressBar);
  Refresh();
}

// Leaves the waiting list first and rejoins it if the tier is still unknown, so a row is listed at
// most once however often this runs.
void UIMedalItem::tint() {
  std::erase(waitingForTiers, this);
  tintAsTier(icon, medalIcon, *stat, medalTypeIdx);
  if (UIMedalData::instance == nullptr || UIMedalData::instance->type(medalTypeIdx) == nullptr)
    waitingForTiers.push_back(this);
}

void UIMedalItem::onDestroy() {
  // The list holds plain pointers; a row left in it would be used after its end when UIMedalData
  // wakes.
  std::erase(waitingForTiers, this);
  subscription_.dispose();
  language_.dispose();
}

void UIMedalItem::Refresh() {
  if (stat == nullptr || !stat->GetCost) return;
  if (btnUpgrade != nullptr) {
    // Medals are raised by the set's purchases, never one by one.
    btnUpgrade->interactable = false;
    setShown(btnUpgrade->owner, false);
  }
  const int level = stat->CurrentLevel();
  const Price price = stat->GetCost(level);
  // The row has room for one price, so the flag lets just the first currency of the price through.
  price.currencies.forEach([&, first = true](Currency::Type type, float amount) mutable {
    if (!first) return;
    first = false;
    if (PriceText != nullptr) PriceText->text = FloatExtension::FormatWhole(amount);
    if (image != nullptr) image->sprite = currencyIcon(type);
  });
  if (LvlText != nullptr) LvlText->text = fmt::format("{}/{}", level, stat->maximumLevelUpgrade);
  // The cap test avoids a division by zero, and the casts keep the fraction: level 5 of 20 fills
  // 0.25 of the bar.
  if (progressBar != nullptr && stat->maximumLevelUpgrade > 0)
    progressBar->setFillAmount(static_cast<float>(level) / static_cast<float>(stat->maximumLevelUpgrade));
  if (description != nullptr) description->setText(stat->GetDescriptionString());
  setShown(maxPanel, level >= stat->maximumLevelUpgrade);
}

// --- UIMedalBuy

UIMedalBuy::UIMedalBuy(const UIMedalBuy& o)
    : BehaviourOf<UIMedalBuy>(o),
      PricesTextBuyOne(o.PricesTextBuyOne),
      ImagesBuyOne(o.ImagesBuyOne),
      PricesTextBuyFive(o.PricesTextBuyFive),
      ImagesBuyFive(o.ImagesBuyFive),
      btnBuyOne(o.btnBuyOne),
      btnBuyFive(o.btnBuyFive) {}

// The panel keeps a pointer to the set, so the set must outlive it. The old wallet subscription is
// dropped first, which leaves none behind if there is no wallet now.
void UIMedalBuy::Bind(MedalAttributes& set) {
  stat = &set;
  if (btnBuyOne != nullptr) btnBuyOne->onClick = [this] { BuyOne(); };
  if (btnBuyFive != nullptr) btnBuyFive->onClick = [this] { BuyFive(); };
  subscription_.dispose();
  if (CurrencyVariable* wallet = mainWalletOrNull())
    subscription_ = wallet->subscribe([this](std::span<const CurrencyDictionary>) { Refresh(); });
  Refresh();
}

// Redraws both prices from the purchase count and sets the buttons by the same tests that BuyOne
// and BuyFive repeat on a click.
void UIMedalBuy::Refresh() {
  if (stat == nullptr || !stat->GetCost) return;
  drawPrice(stat->GetCost(stat->CurrentLvl()), PricesTextBuyOne, ImagesBuyOne);
  drawPrice(stat->GetFiveCost(), PricesTextBuyFive, ImagesBuyFive);
  if (btnBuyOne != nullptr) btnBuyOne->interactable = stat->IsCanBuyOne();
  if (btnBuyFive != nullptr) btnBuyFive->interactable = stat->IsCanBuyFive();
}

void UIMedalBuy::BuyOne() {
  // The button is interactable only when the purchase is possible; a stray call must not loop.
  if (stat == nullptr || !stat->IsCanBuyOne()) return;
  auto [medal, tier] = stat->BuyOne();
  if (UIMedalData::instance != nullptr && UIMedalData::instance->rewardWindow != nullptr)
    UIMedalData::instance->rewardWindow->Show(*medal, tier);
  // The set pays before its count rises, so a redraw during the payment would still see the old
  // count; this one shows the next price.
  Refresh();
}

void UIMedalBuy::BuyFive() {
  // Repeats the button's test, because the set's BuyFive uses the wallet unchecked and needs five
  // free levels for its draws to end.
  if (stat == nullptr || !stat->IsCanBuyFive()) return;
  const auto results = stat->BuyFive();
  if (UIMedalData::instance != nullptr && UIMedalData::instance->rewardWindowFive != nullptr)
    UIMedalData::instance->rewardWindowFive->Show(results);
  Refresh();
}

// --- UIMedalReward

UIMedalReward::UIMedalReward(const UIMedalReward& o)
    : BehaviourOf<UIMedalReward>(o),
      cGroup(o.cGroup),
      icon(o.icon),
      medalIcon(o.medalIcon),
      glow(o.glow),
      NameText(o.NameText),
      effectText(o.effectText),
      diffText(o.diffText),
      btnCollect(o.btnCollect),
      rays(o.rays),
      medalTypeIdx(o.medalTypeIdx) {}

// Stops the window's tweens here as well as in onDestroy, since their callbacks use this and the
// widgets it points to.
UIMedalReward::~UIMedalReward() {
  tween::tweens().kill(this);
}
void UIMedalReward::awake() {
  closeWhenTransparent(cGroup);
}

void UIMedalReward::onDestroy() {
  tween::tweens().kill(this);
}

void UIMedalReward::Hide() {
  if (cGroup != nullptr) ui::CanvasGroupExtension::SetActive(*cGroup, false);
}

// Plays the reward for a medal that has already been raised. Medal and glow grow first, then from
// 1.5 seconds the gain counts up until second 3.
void UIMedalReward::Show(Attribute& medal, int tierIndex) {
  // A delayed call left from an earlier showing could enable the button too soon or count up the
  // previous medal's gain.
  tween::tweens().kill(this);
  if (cGroup != nullptr) ui::CanvasGroupExtension::SetActive(*cGroup, true);
  stat = &medal;
  medalTypeIdx = tierIndex;
  if (btnCollect != nullptr) {
    btnCollect->onClick = [this] { Hide(); };
    // The button stays off for 1.5 seconds, so a hasty click cannot close the window before the
    // medal has been seen.
    btnCollect->interactable = false;
    auto t = tween::tweens().delayedCall(1.5f, [this] { btnCollect->interactable = true; });
    aimed(t, this);
  }
  if (NameText != nullptr) NameText->text = Translator::Translate(medal.shownName());
  tintAsTier(icon, medalIcon, medal, tierIndex);

  for (ui::Image* i : {rays, medalIcon, glow})
    if (i != nullptr) i->owner->rect.localScale = glm::vec3(0.0f);
  for (ui::Text* t : {NameText, effectText, diffText}) setAlpha(t, 0.0f);
  const int level = medal.CurrentLevel();
  // The level is the new one, so the value before the purchase is one level down. With 10 at level
  // 2 and 13 at level 3, the window shows 10 and counts up to +3.
  const float before = medal.GetValue(level - 1);
  const float diff = medal.GetValue(level) - before;
  const std::string postfix = medal.postfix;
  if (effectText != nullptr) effectText->text = FloatExtension::Format(before) + postfix;

  if (NameText != nullptr) {
    auto fade = tween::tweens().fade(&NameText->color.a, 1.0f, 0.5f);
    aimed(fade, this).setDelay(0.2f);
    scaleTo(this, NameText->owner, 2.5f, 1.0f, 0.5f, 0.2f, Ease::OutBounce);
  }
  scaleTo(this, ownerOf(glow), 0.0f, 1.0f, 0.8f, 0.6f, Ease::OutCubic);
  scaleTo(this, ownerOf(rays), 0.0f, 1.0f, 0.8f, 0.8f, Ease::OutCubic);
  scaleTo(this, ownerOf(medalIcon), 0.0f, 1.0f, 0.8f, 0.8f, Ease::OutCubic);
  // The gain and the postfix are captured by value because the callback runs long after Show has
  // returned. Both texts stay transparent until then.
  auto count = tween::tweens().delayedCall(1.5f, [this, diff, postfix] {
    setAlpha(effectText, 1.0f);
    setAlpha(diffText, 1.0f);
    if (diffText == nullptr) return;
    diffText->text = "+0" + postfix;
    // x runs from 0 to 1 and scales both the number and the font, which grows from 50 to 56. This
    // inner tween is aimed at the window too, so a later kill also stops a count in progress.
    auto up = tween::tweens().value(0.0f, 1.0f, 1.5f, [this, diff, postfix](float x) {
      diffText->text = "+" + FloatExtension::Format(diff * x) + postfix;
      diffText->fontSize = 50.0f + 6.0f * x;
    });
    aimed(up, this).setEase(Ease::Linear);
  });
  aimed(count, this);
}

// --- UIMedalRewardFive

UIMedalRewardFive::UIMedalRewardFive(const UIMedalRewardFive& o)
    : BehaviourOf<UIMedalRewardFive>(o), cGroup(o.cGroup), btnCollect(o.btnCollect), medals(o.medals) {}

UIMedalRewardFive::~UIMedalRewardFive() {
  tween::tweens().kill(this);
}
void UIMedalRewardFive::awake() {
  closeWhenTransparent(cGroup);
}

void UIMedalRewardFive::onDestroy() {
  tween::tweens().kill(this);
}

void UIMedalRewardFive::Hide() {
  if (cGroup != nullptr) ui::CanvasGroupExtension::SetActive(*cGroup, false);
}

// Plays five rewards, one after another, in the order they were drawn. The medals must not be
// null, which BuyFive ensures by returning drawn ones.
void UIMedalRewardFive::Show(const std::array<std::pair<Attribute*, int>, 5>& results) {
  tween::tweens().kill(this);
  if (cGroup != nullptr) ui::CanvasGroupExtension::SetActive(*cGroup, true);
  if (btnCollect != nullptr) {
    btnCollect->onClick = [this] { Hide(); };
    btnCollect->interactable = false;
    auto t = tween::tweens().delayedCall(1.5f, [this] { btnCollect->interactable = true; });
    aimed(t, this);
  }
  // Stops at the shorter of the two lists, so a window with fewer entries than results leaves the
  // rest unshown.
  for (std::size_t k = 0; k < results.size() && k < medals.size(); ++k) {
    const MedalRewardEntry& e = medals[k];
    const auto& [medal, tier] = results[k];
    tintAsTier(e.icon, e.medalIcon, *medal, tier);
    if (e.glow != nullptr && UIMedalData::instance != nullptr)
      if (const MedalType* type = UIMedalData::instance->type(tier))
        e.glow->color = (type->color + glm::vec4(1.0f)) * 0.5f;
    // Each entry starts 0.2 seconds after the one before. The fifth has t = 0.8, so its medal
    // starts at 0.9, its glow at 1.3 and its icon at 1.4, ending at 1.8.
    const float t = 0.2f * static_cast<float>(k);
    if (e.medalIcon != nullptr) {
      scaleTo(this, e.medalIcon->owner, 0.0f, 1.0f, 0.8f, t + 0.1f, Ease::OutBack);
    }
    scaleTo(this, ownerOf(e.glow), 0.0f, 1.0f, 0.4f, t + 0.5f, Ease::OutCubic);
    if (e.icon != nullptr) {
      ui::Widget* entry = e.icon->owner;
      // The fade goes through a canvas group rather than the icon's colour, which keeps the tier
      // tint untouched and takes the widget's children along.
      ui::CanvasGroup& group = entry->addCanvasGroup();
      group.alpha = 0.0f;
      auto fade = tween::tweens().fade(&group.alpha, 1.0f, 0.4f);
      aimed(fade, this).setDelay(t + 0.6f);
      scaleTo(this, entry, 0.1f, 1.0f, 0.4f, t + 0.6f, Ease::OutBack);
    }
  }
}

// --- UIMedalTabs

void UIMedalTabs::start() {
  // The index is captured by value; a reference to the loop variable would dangle by the time of
  // the click.
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].btn != nullptr) tabs[i].btn->onClick = [this, i] { Activate(i); };
  for (MedalTab& t : tabs) closeWhenTransparent(t.cGroup);
}

// Closes the tabs before opening the chosen one, so at most one is open. An index past the end
// leaves them closed.
void UIMedalTabs::Activate(std::size_t index) {
  for (MedalTab& t : tabs) {
    if (t.cGroup != nullptr) ui::CanvasGroupExtension::SetActive(*t.cGroup, false);
    if (t.img != nullptr) t.img->color = passiveColor;
  }
  if (index >= tabs.size()) return;
  if (tabs[index].cGroup != nullptr) ui::CanvasGroupExtension::SetActive(*tabs[index].cGroup, true);
  if (tabs[index].img != nullptr) tabs[index].img->color = activeColor;
}

// --- the set's screen, built when the attributes are made

void Attributes::buildMedalScreen(MedalAttributes& set, int tierIndex) {
  // Without a template or a parent the rows are left out, but the buy panel below is still bound.
  // The tier index counts from 0, one less than the set's medalLvl.
  if (set.itemUI && set.parentUI != nullptr) {
    SceneGraph& g = object().graph();
    float y = 0.0f;
    for (Attribute* medal : set.listMedalAttributes) {
      SceneObject& copy = g.instantiate(*set.itemUI.root, set.parentUI);
      if (WidgetPart* w = copy.part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
        w->widget()->rect.anchoredPosition.y -= y;
      y += rowSpacing;
      if (UIMedalItem* row = copy.behaviour<UIMedalItem>()) row->Bind(*medal, tierIndex);
    }
    // By now y is the number of rows times the spacing, the height the content has to hold.
    fitContent(set.parentUI->object(), y);
  }
  if (set.upgradeBtn != nullptr) set.upgradeBtn->Bind(set);
}

}  // namespace dh::game
