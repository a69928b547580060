#pragma once
// The three timed boosts a rewarded ad starts: more money per fish, more fishing power, more speed,
// each for three minutes, one at a time. A panel of rows starts them; an alarm tells when one can.
#include <functional>
#include <string>
#include <vector>

#include "ecs/global_variable.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/scene/field_reader.hpp"

namespace dh {
class SceneObject;
class Transform;
namespace ui {
struct Button;
struct Text;
class RichText;
class Image;
}  // namespace ui
}  // namespace dh

namespace dh::game {

class AdsBonus {
 public:
  float value = 0.0f;
  std::string name;         // English; translated when shown
  std::string description;  // English; translated when shown
  std::string postfix;
  std::string icon;         // a sprite; empty keeps the row's
  float duration = 0.0f;    // seconds
  float remainingTime = 0.0f;
  bool bActive = false;
  std::function<bool()> CanActivateFunc = [] { return true; };
  std::vector<std::function<void()>> OnStart;
  std::vector<std::function<void()>> OnEnd;

  void Activate();
  void Update(float dt);
  [[nodiscard]] bool IsCanActivate() const { return CanActivateFunc ? CanActivateFunc() : true; }
  [[nodiscard]] std::string ToString() const;
  [[nodiscard]] std::string GetDescriptionString() const;
};

// "mm:ss" of the whole seconds left ("02:05" for 125.7 s).
[[nodiscard]] std::string boostTimerText(float remainingSeconds);

class AdsBonuses : public BehaviourOf<AdsBonuses> {
 public:
  static inline AdsBonuses* instance = nullptr;

  std::string resourcesIcon;
  std::string powerIcon;
  std::string speedIcon;
  Template itemUI;                     // a boost row (UIAdsBonusItem)
  Transform* parentUI = nullptr;       // where the rows go
  float rowSpacing = 150.0f;           // canvas units between rows, downwards
  SceneObject* bonusButton = nullptr;  // opens the panel
  // Beside the button: the running boost's time left ("02:40"), so that a boost shows on the
  // screen while its panel is closed; empty while none runs.
  ui::Text* buttonTimer = nullptr;
  bool adAvailability = false;         // a rewarded ad can be watched

  AdsBonus resourcesBonus;
  AdsBonus powerBonus;
  AdsBonus speedBonus;
  std::vector<AdsBonus*> allBonuses;

  AdsBonuses() = default;
  AdsBonuses(const AdsBonuses& other);
  AdsBonuses& operator=(const AdsBonuses&) = delete;
  ~AdsBonuses() override;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void OnRewardedVideoAvailabilityChangedEvent(bool available) { adAvailability = available; }
  [[nodiscard]] bool AdIsReady() const { return adAvailability; }
  [[nodiscard]] bool anyActive() const;
  // Marks every living fish for a value refresh.
  void UpdateFishCost();

 private:
  void applyValues();
  ecs::GlobalVariable<bool>* available_ = nullptr;  // the ad service's rewarded availability
  bool buttonShown_ = false;
  int buttonTimerSeconds_ = -2;  // the whole seconds buttonTimer shows; -1 for none running
  bool bonusButtonCohort_ = false;  // the boost-button experiment's last answer
  float cohortCheckIn_ = 0.0f;      // seconds until it is asked again
};

class UIAdsBonusItem : public BehaviourOf<UIAdsBonusItem> {
 public:
  AdsBonus* stat = nullptr;
  ui::Image* icon = nullptr;
  ui::Text* NameText = nullptr;
  ui::RichText* description = nullptr;
  SceneObject* blockPanel = nullptr;
  ui::Text* timerText = nullptr;
  ui::Button* btnActivate = nullptr;
  SceneObject* adButton = nullptr;  // the row's rewarded ad button (an AdButtonProvider), often btnActivate's

  void Init(AdsBonus& bonus);
  void PressActivate();
  void GetReward();
  void Refresh();
  void update() override;

 private:
  bool bound_ = false;
  int shownSeconds_ = -2;
};

class UIAlarmOnAds : public BehaviourOf<UIAlarmOnAds> {
 public:
  SceneObject* alarm = nullptr;
  void start() override;
  void update() override;

 private:
  bool shown_ = false;
};

}  // namespace dh::game
