#pragma once
// The crystal goods: crystal exchangers that turn crystals into as much money or caviar as the
// player earns in a number of minutes (sized from the income estimate), and the not-enough notice
// shared by everything bought with crystals.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/behaviour.hpp"
#include "engine/scene/field_reader.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency.hpp"

namespace dh {
class Transform;
namespace ui {
class Image;
struct Button;
struct CanvasGroup;
struct Text;
class Widget;
}  // namespace ui
}  // namespace dh

namespace dh::game {

// A crystal exchanger: pay `cost`, receive the reward currency, as much as the estimate says the
// player earns in `timeValue` minutes (half a unit a minute more, so never nothing).
struct ResourceItem {
  Cost cost{Currency::Type::HardCurrency, 0.0f};
  float timeValue = 1.0f;
  Cost reward{Currency::Type::Money, 0.0f};  // the amount is recomputed at each refresh
  std::string icon;
  std::string name;  // the row's title (English, translated when shown)
  std::vector<std::function<void()>> onRefresh;

  // Sizes the reward from `estimate` (amounts per minute by currency), then runs onRefresh.
  void Refresh(const std::vector<Cost>& estimate);
  [[nodiscard]] bool IsCanBuy() const;
  // Pays and receives; a wallet short of the cost raises the notice and buys nothing.
  void Buy();
};

class IAPs : public BehaviourOf<IAPs> {
 public:
  static constexpr float kNoticeSeconds = 2.5f;
  static inline IAPs* instance = nullptr;

  ResourceItem Money1, Money2, Money3, Caviar1, Caviar2, Caviar3;
  std::vector<ResourceItem*> ResourceItems;
  std::vector<Cost> cachedPrice;  // the latest estimate, per minute
  std::vector<std::function<void()>> onUpdate;
  Template resourceItemUI;
  Transform* resourceParentUI = nullptr;
  float firstRowY = 0.0f;    // rows start this far below the parent's top, canvas units
  float rowSpacing = 150.0f;
  ui::CanvasGroup* panelNotEnough = nullptr;
  float alphaNotEnough = 0.0f;  // seconds the notice still shows

  IAPs() = default;
  IAPs(const IAPs& o);
  ~IAPs() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // A new estimate: stored, then every crystal exchanger refreshes.
  void SetEstimate(const std::vector<Cost>& estimate);
  void RaiseNotEnough() { alphaNotEnough = kNoticeSeconds; }

 private:
  void drawNotice();
  bool started_ = false;
};

// A crystal exchanger's row.
class UIIAPExchangers : public BehaviourOf<UIIAPExchangers> {
 public:
  ResourceItem* item = nullptr;
  ui::Image* icon = nullptr;
  ui::Text* nameText = nullptr;
  ui::Text* priceText = nullptr;
  ui::Text* rewardText = nullptr;
  ui::Button* btnBuy = nullptr;
  ui::Widget* soldPanel = nullptr;

  void Bind(ResourceItem& resource);
  void Refresh();
  void onDestroy() override;

 private:
  LanguageSubscription language_;
};

}  // namespace dh::game
