#pragma once
// The heads-up screen's panels: the wallet display, and the hints that tell a player what to do
// next (steer by dragging, a full hold goes back to the base, fuel for the way home, a level-up).
#include <string>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {
class SceneObject;
namespace ui {
struct Button;
struct Text;
class Widget;
}  // namespace ui
}  // namespace dh

namespace dh::game {

// The main wallet's and the on-board wallet's money, refreshed when either changes.
class WalletCounter : public BehaviourOf<WalletCounter> {
 public:
  ui::Text* mainText = nullptr;
  ui::Text* onBoardText = nullptr;

  void start() override;
  void update() override;

 private:
  float shownMain_ = -1.0f;
  float shownOnBoard_ = -1.0f;
  int shownLanguage_ = -1;
};

// Whether the fuel left only just takes the boat home: the frames of fuel left against the frames
// the way to the nearest base takes at top speed, stretched by `slack` for turns and with `margin`
// seconds to spare. Fuel is used per frame of sailing (60 a second). False without fuel use.
[[nodiscard]] bool fuelOnlyReachesHome(float fuelLeft, float fuelPerFrame, float distanceHome, float speed,
                                       float slack, float margin);

// "Hold full — back to the base!": shown while the hold is full, pulsing, and the arrow to the base
// pulses with it.
class HoldFullNotice : public BehaviourOf<HoldFullNotice> {
 public:
  ui::Widget* panel = nullptr;  // its own widget when empty
  float pulsesPerSecond = 1.5f;
  float pulseScale = 0.08f;  // how much bigger at the top of a pulse

  HoldFullNotice() = default;
  HoldFullNotice(const HoldFullNotice& o)
      : BehaviourOf<HoldFullNotice>(o), panel(o.panel), pulsesPerSecond(o.pulsesPerSecond), pulseScale(o.pulseScale) {}
  void start() override;
  void update() override;

 private:
  ecs::Filter boats_;
  ecs::Filter arrows_;
  ecs::GlobalVariable<float>* cargo_ = nullptr;
  float phase_ = 0.0f;
  bool shown_ = false;
};

// "Fuel low — return to the base now!": shown from the moment the fuel left only just reaches the
// nearest base's sale circle (where the boat is refuelled), early enough to make it home.
class FuelReturnPrompt : public BehaviourOf<FuelReturnPrompt> {
 public:
  ui::Widget* panel = nullptr;  // its own widget when empty
  float slack = 1.4f;
  float marginSeconds = 4.0f;

  FuelReturnPrompt() = default;
  FuelReturnPrompt(const FuelReturnPrompt& o)
      : BehaviourOf<FuelReturnPrompt>(o), panel(o.panel), slack(o.slack), marginSeconds(o.marginSeconds) {}
  void start() override;
  void update() override;

 private:
  ecs::Filter boats_;
  ecs::Filter bases_;
  ecs::GlobalVariable<float>* fuel_ = nullptr;
  float phase_ = 0.0f;
};

// A banner with the new level, up for `showTime` seconds after each level-up (not for the level a
// game starts at).
class LevelUpBanner : public BehaviourOf<LevelUpBanner> {
 public:
  ui::Widget* panel = nullptr;  // its own widget when empty
  ui::Text* levelText = nullptr;
  float showTime = 2.2f;

  LevelUpBanner() = default;
  LevelUpBanner(const LevelUpBanner& o)
      : BehaviourOf<LevelUpBanner>(o), panel(o.panel), levelText(o.levelText), showTime(o.showTime) {}
  void start() override;
  void update() override;
  void onDestroy() override { subscription_.dispose(); }

 private:
  ecs::Subscription subscription_;
  int shownLevel_ = -1;
  float timeLeft_ = 0.0f;
};

// The first-run hint: a hand that drags across the lower screen with "Drag to steer", until the
// boat has sailed `doneDistance` from where the hint first saw it; then never again (saved flag).
class SteerHint : public BehaviourOf<SteerHint> {
 public:
  ui::Widget* panel = nullptr;  // its own widget when empty
  ui::Widget* hand = nullptr;
  float doneDistance = 12.0f;
  float sweep = 160.0f;  // canvas units the hand moves either side
  std::string savedKey = "steerHintDone";

  SteerHint() = default;
  SteerHint(const SteerHint& o)
      : BehaviourOf<SteerHint>(o),
        panel(o.panel),
        hand(o.hand),
        doneDistance(o.doneDistance),
        sweep(o.sweep),
        savedKey(o.savedKey) {}
  void start() override;
  void update() override;

 private:
  ecs::Filter boats_;
  bool done_ = false;
  bool haveStart_ = false;
  float startX_ = 0.0f;
  float startZ_ = 0.0f;
  float phase_ = 0.0f;
};

// A sale felt: coins fly from the middle of the screen (where the camera keeps the boat) to the
// wallet, which bumps as they land, and "+N" rises from it and fades. `coins` pictures are made
// once under `panel`.
class SaleFeedback : public BehaviourOf<SaleFeedback> {
 public:
  ui::Widget* panel = nullptr;  // its own widget when empty; the coins are made under it
  ui::Text* amountText = nullptr;
  std::string counterPath = "Screen/Money";  // the wallet panel that bumps
  std::string targetPath = "Screen/Money/Main";  // where the coins land
  std::string coinSprite = "currency_0";
  int coins = 6;
  float flightTime = 0.6f;

  SaleFeedback() = default;
  SaleFeedback(const SaleFeedback& o)
      : BehaviourOf<SaleFeedback>(o),
        panel(o.panel),
        amountText(o.amountText),
        counterPath(o.counterPath),
        targetPath(o.targetPath),
        coinSprite(o.coinSprite),
        coins(o.coins),
        flightTime(o.flightTime) {}
  void start() override;
  void update() override;

  // Seconds since the last sale began to show; negative while none shows.
  [[nodiscard]] float showing() const { return time_; }

 private:
  ui::Widget* findScreenWidget(const std::string& path);
  ecs::GlobalSignal* sell_ = nullptr;
  ui::Widget* counter_ = nullptr;
  ui::Widget* target_ = nullptr;
  std::vector<ui::Widget*> coins_;
  float lastOnBoard_ = 0.0f;
  float time_ = -1.0f;
};

}  // namespace dh::game
