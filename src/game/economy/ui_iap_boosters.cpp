/*
 * Ties one attribute to a shop row. Init hooks the button, the attribute's upgrade callback and
 * the language change, and each of them ends in Refresh, which redraws the row from the
 * attribute's current level. unbind gives up the callback and the language subscription before a
 * new Init, on destroy and in the destructor.
 */
#include "game/economy/ui_iap_boosters.hpp"

#include <fmt/format.h>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attributes.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/framework/float_extension.hpp"

namespace dh::game {

// item, callback_ and language_ keep their defaults, so a copy draws nothing until its own Init
// and never removes the callback of its source.
UIIAPBoosters::UIIAPBoosters(const UIIAPBoosters& o)
    : BehaviourOf<UIIAPBoosters>(o),
      icon(o.icon),
      nameText(o.nameText),
      priceText(o.priceText),
      lvlText(o.lvlText),
      btnBuy(o.btnBuy),
      MaxedPanel(o.MaxedPanel),
      PricePanel(o.PricePanel) {}

UIIAPBoosters::~UIIAPBoosters() {
  unbind();
}

void UIIAPBoosters::unbind() {
  language_.dispose();
  // The attributes belong to the Attributes object: once it is gone, so are their callbacks.
  if (item != nullptr && callback_ != 0 && Attributes::instance != nullptr) item->removeOnUpgrade(callback_);
  // Zero means no callback is held, so onDestroy followed by the destructor removes it once.
  callback_ = 0;
}

void UIIAPBoosters::Init(Attribute& attribute) {
  // Must run before item changes: the callback number is removed from the attribute that item
  // still points to.
  unbind();
  item = &attribute;
  if (btnBuy != nullptr) btnBuy->onClick = [this] {
      if (item != nullptr) item->Upgrade();
      Refresh();
    };
  callback_ = attribute.addOnUpgrade([this] { Refresh(); });
  if (icon != nullptr && !attribute.icon.empty()) icon->sprite = attribute.icon;
  language_.reset([this] { Refresh(); });
  Refresh();
}

void UIIAPBoosters::Refresh() {
  if (item == nullptr) return;
  const int level = item->CurrentLevel();
  if (nameText != nullptr) nameText->setText(item->GetDescriptionString());
  if (lvlText != nullptr)
    lvlText->text = fmt::format("{} {}/{}", Translator::Translate("Level"), level, item->maximumLevelUpgrade);
  if (priceText != nullptr && item->GetCost) {
    float first = 0.0f;
    bool found = false;
    // Only the first currency entry is drawn; a price without entries formats 0.
    item->GetCost(level).currencies.forEach([&](Currency::Type, float amount) {
      if (!found) first = amount;
      found = true;
    });
    priceText->text = FloatExtension::Format(first);
  }
  const bool capped = level >= item->maximumLevelUpgrade;
  setShown(MaxedPanel, capped);
  setShown(PricePanel, !capped);
  if (btnBuy != nullptr) btnBuy->interactable = !capped;
}

}  // namespace dh::game
