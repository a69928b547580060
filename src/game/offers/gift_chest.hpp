#pragma once
// The gift chest: a button that shows up for a few seconds at intervals with a drawn reward, and the
// window it opens, where the reward is taken for a watched ad or for one key of its kind.
#include <string>

#include "ecs/entity.hpp"
#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"
#include "game/economy/ads_balance.hpp"
#include "game/offers/chest_reward.hpp"

namespace dh {
class SceneObject;
namespace ui {
struct Button;
struct CanvasGroup;
class Slider;
struct Text;
class Image;
}  // namespace ui
}  // namespace dh

namespace dh::game {

class RewardedAdWindow;

class AppearingAd : public BehaviourOf<AppearingAd> {
 public:
  ui::Button* button = nullptr;            // its own object's when empty
  ui::CanvasGroup* canvasGroup = nullptr;  // its own object's when empty
  std::string name;
  bool isShowRewardButton = false;  // on screen
  float activeTime = 0.0f;          // seconds left on screen
  float appearTime = 0.0f;          // seconds left until it shows
  AdsBalance::DefaultRewardedAd templ;
  AdType currentAdType = AdType::money;
  Cost rewardCost;
  // The chest's face (one picture per reward kind) and its time bar.
  ui::Slider* slider = nullptr;
  ui::Text* text = nullptr;
  SceneObject* imageMoney = nullptr;
  SceneObject* imageCaviar = nullptr;
  SceneObject* imageSpecialFish = nullptr;
  ui::Image* iconCurrency = nullptr;
  RewardedAdWindow* adWindow = nullptr;

  void awake() override;
  void start() override;
  void update() override;

  void Display(bool show);
  [[nodiscard]] static bool AdIsReady() { return true; }
  // Shows at the next frame (the playtest and tests; the timing starts over when it hides).
  void appearNow() { appearTime = 0.0f; }

 private:
  void draw();
};

class RewardedAdWindow : public BehaviourOf<RewardedAdWindow> {
 public:
  // The scene's chest window, for a chest that names none.
  static inline RewardedAdWindow* instance = nullptr;

  std::string windowName = "chestWindow";
  ecs::GlobalEvent<std::string>* openWindow = nullptr;  // "windowOpen"
  ui::Text* rewardText = nullptr;
  ui::Image* icon = nullptr;
  SceneObject* panelDisableKey = nullptr;  // covers the key button without a key
  ui::Image* iconKey = nullptr;
  ui::Button* keyButton = nullptr;
  ui::Button* closeButton = nullptr;
  SceneObject* adButton = nullptr;         // the window's rewarded ad button (an AdButtonProvider)
  ui::CanvasGroup* canvasGroup = nullptr;  // the window's own when empty
  Cost currentReward;

  RewardedAdWindow() = default;
  RewardedAdWindow(const RewardedAdWindow& other);
  RewardedAdWindow& operator=(const RewardedAdWindow&) = delete;
  ~RewardedAdWindow() override;

  void awake() override;
  void start() override;
  void update() override;

  void OpenWindow(const Cost& reward);
  void GetReward();
  void GetKeyReward();
  [[nodiscard]] bool isOpen() const;
  [[nodiscard]] static Currency::Type GetKeyType(Currency::Type type) { return keyTypeFor(type); }

 private:
  void close();
  void coverKey();
  bool bound_ = false;
  bool keyCovered_ = false;
};

}  // namespace dh::game
