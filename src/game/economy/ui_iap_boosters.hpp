#pragma once
// A permanent booster's row in the crystal shop. Unlike a market row its button stays pressable
// when crystals are short: pressing then shows the not-enough notice and buys nothing.
#include "engine/scene/behaviour.hpp"
#include "game/framework/translator.hpp"

namespace dh::ui {
class Image;
class RichText;
struct Button;
struct Text;
class Widget;
}  // namespace dh::ui

namespace dh::game {

class Attribute;

class UIIAPBoosters : public BehaviourOf<UIIAPBoosters> {
 public:
  Attribute* item = nullptr;
  ui::Image* icon = nullptr;
  ui::RichText* nameText = nullptr;
  ui::Text* priceText = nullptr;
  ui::Text* lvlText = nullptr;
  ui::Button* btnBuy = nullptr;
  ui::Widget* MaxedPanel = nullptr;
  ui::Widget* PricePanel = nullptr;

  UIIAPBoosters() = default;
  UIIAPBoosters(const UIIAPBoosters& o);
  ~UIIAPBoosters() override;
  void Init(Attribute& attribute);
  void Refresh();
  void onDestroy() override { unbind(); }

 private:
  void unbind();
  int callback_ = 0;
  LanguageSubscription language_;
};

}  // namespace dh::game
