/*
 * Binds upgrade rows in the shop to attributes: a row draws an attribute's name, price, level and
 * affordability, and passes a button press on to its Upgrade. Init drops earlier subscriptions,
 * stores the attribute, hooks up the button, wallet, level and language callbacks, then draws
 * everything once; afterwards those callbacks redraw just the part that changed. The callbacks
 * capture the row itself, so unbind has to run before the row dies or is given another attribute.
 * Copying a row takes over its widget references but no attribute or subscriptions, so a copy
 * needs its own Init. The free functions at the top are shared drawing helpers that accept null
 * widgets.
 */
#include "game/economy/shop_ui.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attributes.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"
#include "game/ads/ads_requests.hpp"

namespace dh::game {

// The sprite name is built from the enum's number, so a type whose value is 2 gives "currency_2".
// Renumbering the enum therefore changes which sprites are looked up.
std::string currencyIcon(Currency::Type type) {
  return fmt::format("currency_{}", static_cast<int>(type));
}

// Calls setActive only on a real change, so refreshes can call this freely without toggling
// widgets that are already right.
void setShown(ui::Widget* widget, bool shown) {
  if (widget != nullptr && widget->activeSelf != shown) widget->setActive(shown);
}

// A group that is still partly visible is left alone; it is deactivated only once its alpha has
// come down to zero.
void closeWhenTransparent(ui::CanvasGroup* group) {
  if (group != nullptr && group->alpha <= 0.0f) ui::CanvasGroupExtension::SetActive(*group, false);
}

void popWidget(ui::Widget* widget) {
  if (widget == nullptr) return;
  // The scale's address is the tween's key. Killing a pop still in progress first keeps two tweens
  // from writing the same scale when presses come quickly.
  tween::tweens().kill(&widget->rect.localScale);
  widget->rect.localScale = glm::vec3(1.15f);
  // Shrinks from 1.15 back to 1 in 0.35 seconds; OutBack dips slightly below 1 before settling.
  // The tween writes through a raw pointer, so whoever starts a pop must kill it before the widget
  // goes away.
  tween::tweens().scale(&widget->rect.localScale, 1.0f, 0.35f).setTarget(&widget->rect.localScale).setEase(tween::Ease::OutBack);
}

void makeFillBar(ui::Image* image) {
  if (image == nullptr) return;
  image->type = ui::ImageType::Filled;
  image->fillMethod = ui::FillMethod::Horizontal;
}

// Fills the slots in the order the price lists its currencies and hides the rest: with two
// currencies and three texts, slots 0 and 1 are shown and slot 2 is hidden. The number of texts
// sets the limit, so further currencies are not drawn, even if there are images for them.
void drawPrice(const Price& price, std::span<ui::Text* const> texts, std::span<ui::Image* const> images) {
  std::size_t i = 0;
  price.currencies.forEach([&](Currency::Type type, float amount) {
    if (i >= texts.size()) return;
    if (texts[i] != nullptr) {
      texts[i]->text = FloatExtension::FormatWhole(amount);
      setShown(texts[i]->owner, true);
    }
    if (i < images.size() && images[i] != nullptr) {
      images[i]->sprite = currencyIcon(type);
      setShown(images[i]->owner, true);
    }
    ++i;
  });
  // Rows are redrawn with different prices, so slots left over from a longer price must be hidden
  // again.
  for (std::size_t k = i; k < texts.size(); ++k)
    if (texts[k] != nullptr) setShown(texts[k]->owner, false);
  for (std::size_t k = i; k < images.size(); ++k)
    if (images[k] != nullptr) setShown(images[k]->owner, false);
}

void fitContent(SceneObject& parent, float height) {
  WidgetPart* part = parent.part<WidgetPart>();
  if (part == nullptr || part->widget() == nullptr) return;
  ui::Widget& content = *part->widget();
  // The content only grows: at 900 high, a request for 700 leaves it at 900, while 1200 raises it.
  content.rect.sizeDelta.y = std::max(content.rect.sizeDelta.y, height);
  if (ui::Widget* view = content.parent(); view != nullptr && view->scrollRect() != nullptr) {
    view->scrollRect()->vertical = true;
    view->scrollRect()->horizontal = false;
    // Copied after the height was raised, so that the scroll range matches the new size.
    view->scrollRect()->contentSize = content.rect.sizeDelta;
  }
}

// --- UIShopItem

UIShopItem::UIShopItem(const UIShopItem& o)
    : BehaviourOf<UIShopItem>(o),
      icon(o.icon),
      NameText(o.NameText),
      description(o.description),
      LvlText(o.LvlText),
      PricesText(o.PricesText),
      Images(o.Images),
      btnUpgrade(o.btnUpgrade),
      blockPanel(o.blockPanel),
      imageFill(o.imageFill),
      blockByLevelPanel(o.blockByLevelPanel),
      starsRequired(o.starsRequired) {}

UIShopItem::~UIShopItem() {
  unbind();
}

void UIShopItem::unbind() {
  walletSubscription_.dispose();
  language_.dispose();
  // The pop tween holds a pointer into the row's widget, so it must not outlive the binding.
  if (popped_ != nullptr) tween::tweens().kill(popped_);
  popped_ = nullptr;
  // The attribute is touched only while Attributes::instance is set; otherwise the pointer is just
  // forgotten.
  if (evolution_ != nullptr && Attributes::instance != nullptr)
    evolution_->removeOnUpgrade(evolutionCallback_);
  evolution_ = nullptr;
}

void UIShopItem::Init(Attribute& attribute) {
  unbind();
  stat = &attribute;
  if (btnUpgrade != nullptr) btnUpgrade->onClick = [this] { PressUpgrade(); };
  if (CurrencyVariable* wallet = mainWalletOrNull())
    walletSubscription_ =
        wallet->subscribe([this](std::span<const CurrencyDictionary>) { CurrencyRefresh(); });
  // Without initialized attributes evolution_ stays null, and LevelRefresh then counts the boat
  // level as 0.
  if (Attributes::instance != nullptr && Attributes::instance->initialized()) {
    evolution_ = &Attributes::instance->boatEvolutionLvl();
    evolutionCallback_ = evolution_->addOnUpgrade([this] { LevelRefresh(); });
  }
  language_.reset([this] {
    drawName();
    PriceRefresh();
  });
  drawName();
  if (icon != nullptr && !attribute.icon.empty()) icon->sprite = attribute.icon;
  makeFillBar(imageFill);
  FullRefresh();
}

void UIShopItem::drawName() {
  if (NameText != nullptr && stat != nullptr) NameText->text = Translator::Translate(stat->shownName());
}

// A purchase is recognised by the level having risen across Upgrade. A refused press causes no ad
// request and no pop, but the row is redrawn either way.
void UIShopItem::PressUpgrade() {
  if (stat == nullptr) return;
  const int before = stat->CurrentLevel();
  stat->Upgrade();
  if (stat->CurrentLevel() > before) requestInterstitialOnUpgrade();
  if (stat->CurrentLevel() > before)
    if (WidgetPart* row = object().part<WidgetPart>(); row != nullptr && row->widget() != nullptr) {
      // Remembered so that unbind can kill the tween if the row is rebound or destroyed during the
      // pop.
      popped_ = &row->widget()->rect.localScale;
      popWidget(row->widget());
    }
  FullRefresh();
}

void UIShopItem::FullRefresh() {
  CurrencyRefresh();
  LevelRefresh();
  PriceRefresh();
}

// The block panel and the button take the same answer, so the panel covers the row exactly when
// the button cannot be pressed.
void UIShopItem::CurrencyRefresh() {
  if (stat == nullptr) return;
  const bool can = stat->IsCanUpgrade();
  setShown(blockPanel, !can);
  if (btnUpgrade != nullptr) btnUpgrade->interactable = can;
}

// Compares the boat's level with the minimum this attribute asks for. Stars count from one while
// levels count from zero: a minimum of 2 shows stars 0, 1 and 2, three in all.
void UIShopItem::LevelRefresh() {
  if (stat == nullptr) return;
  const int boat = evolution_ != nullptr ? evolution_->CurrentLevel() : 0;
  setShown(blockByLevelPanel, boat < stat->minimumLevelRequired);
  for (std::size_t i = 0; i < starsRequired.size(); ++i)
    setShown(starsRequired[i], static_cast<int>(i) < stat->minimumLevelRequired + 1);
  PriceRefresh();
}

void UIShopItem::PriceRefresh() {
  if (stat == nullptr || !stat->GetCost) return;
  const int level = stat->CurrentLevel();
  drawPrice(stat->GetCost(level), PricesText, Images);
  if (LvlText != nullptr)
    LvlText->text = fmt::format("{} {}/{}", Translator::Translate("Lvl"), level, stat->maximumLevelUpgrade);
  if (imageFill != nullptr) {
    // The boat evolution's own row shows progress over the summed levels of the attributes; other
    // rows show their own, so level 3 of 10 fills 0.3. A total of zero gives an empty bar instead
    // of a division by zero.
    if (evolution_ == stat && Attributes::instance != nullptr) {
      const int total = Attributes::instance->GetTotalMaxLvl();
      imageFill->setFillAmount(total > 0 ? static_cast<float>(Attributes::instance->GetCurrentTotalLvl()) /
                                               static_cast<float>(total)
                                         : 0.0f);
    } else if (stat->maximumLevelUpgrade > 0) {
      imageFill->setFillAmount(static_cast<float>(level) / static_cast<float>(stat->maximumLevelUpgrade));
    }
  }
  if (description != nullptr) description->setText(stat->GetDescriptionString());
}

// --- UIBoatUpgrade

UIBoatUpgrade::UIBoatUpgrade(const UIBoatUpgrade& o)
    : BehaviourOf<UIBoatUpgrade>(o),
      NameText(o.NameText),
      UpgradeCountText(o.UpgradeCountText),
      PricesText(o.PricesText),
      Images(o.Images),
      btnUpgrade(o.btnUpgrade),
      blockPanel(o.blockPanel),
      imageFill(o.imageFill),
      stars(o.stars),
      boatsIcon(o.boatsIcon),
      iconBoatBefore(o.iconBoatBefore),
      iconBoatAfter(o.iconBoatAfter) {}

UIBoatUpgrade::~UIBoatUpgrade() {
  unbind();
}

void UIBoatUpgrade::unbind() {
  walletSubscription_.dispose();
  language_.dispose();
  // One entry per boat icon, taken by reference so that the stored address is cleared too.
  for (const void*& target : popped_) {
    if (target != nullptr) tween::tweens().kill(target);
    target = nullptr;
  }
  onBoatSubscription_.dispose();
  if (Attributes::instance != nullptr)
    for (auto& [attribute, id] : callbacks_) attribute->removeOnUpgrade(id);
  callbacks_.clear();
}

void UIBoatUpgrade::Init(Attribute& attribute, Attributes& owner) {
  unbind();
  stat = &attribute;
  owner_ = &owner;
  if (btnUpgrade != nullptr) btnUpgrade->onClick = [this] { PressUpgrade(); };
  // Each callback id is kept with its attribute, because unbind must remove it from the same
  // attribute that issued it.
  for (Attribute* a : owner.blackMarketAttributes)
    callbacks_.emplace_back(a, a->addOnUpgrade([this] { TotalRefresh(); }));
  if (Variables::instance != nullptr) {
    // Two wallets are watched, the main one and the one on the boat; a change in either can alter
    // whether the upgrade is affordable.
    auto refresh = [this](std::span<const CurrencyDictionary>) { CurrencyRefresh(); };
    if (Variables::instance->currency != nullptr)
      walletSubscription_ = Variables::instance->currency->subscribe(refresh);
    if (Variables::instance->onBoatCurrency != nullptr)
      onBoatSubscription_ = Variables::instance->onBoatCurrency->subscribe(refresh);
  }
  // The boat's own upgrade redraws the two pictures and, separately, the price and stars.
  callbacks_.emplace_back(stat, stat->addOnUpgrade([this] { BoatRefresh(); }));
  callbacks_.emplace_back(stat, stat->addOnUpgrade([this] { LevelRefresh(); }));
  auto drawName = [this] {
    if (NameText != nullptr && stat != nullptr) NameText->text = Translator::Translate(stat->shownName());
  };
  language_.reset([this, drawName] {
    drawName();
    TotalRefresh();
  });
  drawName();
  makeFillBar(imageFill);
  FullRefresh();
}

void UIBoatUpgrade::PressUpgrade() {
  if (stat == nullptr) return;
  const int before = stat->CurrentLevel();
  stat->Upgrade();
  if (stat->CurrentLevel() > before)
    for (std::size_t k = 0; k < 2; ++k)
      if (ui::Image* icon = k == 0 ? iconBoatBefore : iconBoatAfter; icon != nullptr) {
        // Both icons pop rather than the whole row, and each scale address goes in its own slot
        // for unbind.
        popped_[k] = &icon->owner->rect.localScale;
        popWidget(icon->owner);
      }
  FullRefresh();
}

void UIBoatUpgrade::FullRefresh() {
  CurrencyRefresh();
  TotalRefresh();
  BoatRefresh();
  LevelRefresh();
}

void UIBoatUpgrade::CurrencyRefresh() {
  if (stat == nullptr) return;
  const bool can = stat->IsCanUpgrade();
  setShown(blockPanel, !can);
  if (btnUpgrade != nullptr) btnUpgrade->interactable = can;
}

// With 12 of 40 levels bought the text starts "12 / 40" and the bar fills to 0.3. When the cap is
// zero the bar keeps its previous fill.
void UIBoatUpgrade::TotalRefresh() {
  if (owner_ == nullptr) return;
  const int total = owner_->GetCurrentTotalLvl();
  const int cap = owner_->GetTotalMaxLvl();
  if (UpgradeCountText != nullptr)
    UpgradeCountText->text = fmt::format("{} / {} {}", total, cap, Translator::Translate("upgrades"));
  if (imageFill != nullptr && cap > 0)
    imageFill->setFillAmount(static_cast<float>(total) / static_cast<float>(cap));
}

void UIBoatUpgrade::BoatRefresh() {
  if (stat == nullptr) return;
  // The attribute's value serves as an index into boatsIcon: the fraction is cut off and negatives
  // become 0, so 1.9 picks boat 1 as the current one and boat 2 as the next.
  const auto i = static_cast<std::size_t>(std::max(0, static_cast<int>(stat->value)));
  auto show = [this](ui::Image* image, std::size_t index) {
    if (image == nullptr) return;
    // Past the end of the list, as for the next boat when the last is owned, the sprite is cleared
    // and the image disabled.
    image->sprite = index < boatsIcon.size() ? boatsIcon[index] : std::string();
    image->enabled = index < boatsIcon.size();
  };
  show(iconBoatBefore, i);
  show(iconBoatAfter, i + 1);
}

// Level 0 already shows one star, and level 2 shows three. The price drawn is the cost at the
// current level, that is, of the next upgrade.
void UIBoatUpgrade::LevelRefresh() {
  if (stat == nullptr) return;
  const int level = stat->CurrentLevel();
  drawPrice(stat->GetCost(level), PricesText, Images);
  for (std::size_t k = 0; k < stars.size(); ++k) setShown(stars[k], static_cast<int>(k) < level + 1);
}

}  // namespace dh::game
