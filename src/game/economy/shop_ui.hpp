#pragma once
// The market screens' behaviours: one row per attribute (`UIShopItem`) and the boat-evolution panel
// (`UIBoatUpgrade`). Each draws its attribute and buys it when its button is pressed.
#include <span>
#include <vector>

#include "ecs/global.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/ui/widget.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency.hpp"

namespace dh {
class SceneObject;
}

namespace dh::game {

class Attribute;
class Attributes;

// Draws a price into parallel text and icon slots: entry i gets text i (the formatted amount) and
// icon i (the currency's picture), both shown; slots past the price's entries are hidden.
void drawPrice(const Price& price, std::span<ui::Text* const> texts, std::span<ui::Image* const> images);
// The picture of a currency ("currency_" + its saved number).
[[nodiscard]] std::string currencyIcon(Currency::Type type);
void setShown(ui::Widget* widget, bool shown);
// A scene can only set a panel's transparency: a panel that starts transparent starts closed, so that
// it neither takes the clicks meant for the screen below nor counts as open.
void closeWhenTransparent(ui::CanvasGroup* group);
// A purchase's pop: the widget jumps a little bigger and settles back (0.35 s). The tween is aimed at
// the widget's scale: whoever owns the widget kills it with that target before the widget goes.
void popWidget(ui::Widget* widget);
// A bar drawn as an image filled from the left.
void makeFillBar(ui::Image* image);
// Rows stacked under `parent` take `height`: the parent's widget grows to it and a scroll view
// above it learns the content's size.
void fitContent(SceneObject& parent, float height);

class UIShopItem : public BehaviourOf<UIShopItem> {
 public:
  UIShopItem() = default;
  UIShopItem(const UIShopItem& o);  // settings only: a copy is bound again
  ~UIShopItem() override;

  Attribute* stat = nullptr;
  ui::Image* icon = nullptr;
  ui::Text* NameText = nullptr;
  ui::RichText* description = nullptr;
  ui::Text* LvlText = nullptr;
  std::vector<ui::Text*> PricesText;
  std::vector<ui::Image*> Images;
  ui::Button* btnUpgrade = nullptr;
  ui::Widget* blockPanel = nullptr;         // shown when the attribute cannot be upgraded
  ui::Image* imageFill = nullptr;           // level / cap
  ui::Widget* blockByLevelPanel = nullptr;  // shown while the boat is below the minimum level
  std::vector<ui::Widget*> starsRequired;

  void Init(Attribute& attribute);
  void PressUpgrade();
  void FullRefresh();
  void CurrencyRefresh();
  void LevelRefresh();
  void PriceRefresh();
  void onDestroy() override { unbind(); }

 private:
  void unbind();
  void drawName();
  ecs::Subscription walletSubscription_;
  LanguageSubscription language_;
  const void* popped_ = nullptr;  // the row's scale, once a purchase made it pop (the tween's target)
  Attribute* evolution_ = nullptr;
  int evolutionCallback_ = 0;
};

class UIBoatUpgrade : public BehaviourOf<UIBoatUpgrade> {
 public:
  UIBoatUpgrade() = default;
  UIBoatUpgrade(const UIBoatUpgrade& o);
  ~UIBoatUpgrade() override;

  Attribute* stat = nullptr;
  ui::Text* NameText = nullptr;
  ui::Text* UpgradeCountText = nullptr;
  std::vector<ui::Text*> PricesText;
  std::vector<ui::Image*> Images;
  ui::Button* btnUpgrade = nullptr;
  ui::Widget* blockPanel = nullptr;
  ui::Image* imageFill = nullptr;
  std::vector<ui::Widget*> stars;
  std::vector<std::string> boatsIcon;  // one picture per boat model
  ui::Image* iconBoatBefore = nullptr;
  ui::Image* iconBoatAfter = nullptr;

  void Init(Attribute& attribute, Attributes& owner);
  void PressUpgrade();
  void FullRefresh();
  void CurrencyRefresh();
  void TotalRefresh();
  void BoatRefresh();
  void LevelRefresh();
  void onDestroy() override { unbind(); }

 private:
  void unbind();
  Attributes* owner_ = nullptr;
  LanguageSubscription language_;
  const void* popped_[2] = {nullptr, nullptr};  // the boat pictures' scales a purchase made pop
  ecs::Subscription walletSubscription_;
  ecs::Subscription onBoatSubscription_;
  std::vector<std::pair<Attribute*, int>> callbacks_;
};

}  // namespace dh::game
