/*
 * Runs the timed boosts and the screen parts that show them. A row's ad button reports success,
 * GetReward() activates the row's boost, and the boost's OnStart callbacks write its value into
 * the shared AdsBoostValues and mark the fish for refresh; AdsBonuses::update() counts the time
 * down, and OnEnd runs the same callbacks to take the value away. Rows and the alarm ask
 * IsCanActivate(), which the panel ties to ad availability and to no boost running. The rows point
 * at boosts stored inside the panel, so the panel must outlive them.
 */
#include "game/offers/ads_bonuses.hpp"

#include <fmt/format.h>

#include "ecs/world.hpp"
#include "game/analytics/ab_tests.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/ads/ads_components.hpp"
#include "game/ads/ads_globals.hpp"
#include "game/ads/ads_links.hpp"
#include "game/ads/ads_requests.hpp"
#include "game/fish/fish_component.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/translator.hpp"
#include "game/offers/ads_boost_values.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

// --- a boost

void AdsBonus::Activate() {
  // Set before the callbacks run, because applyValues() counts a boost only while bActive is true.
  bActive = true;
  remainingTime = duration;
  for (const auto& f : OnStart)
    if (f) f();
}

void AdsBonus::Update(float dt) {
  remainingTime -= dt;
  // Exactly 0 counts as finished.
  if (remainingTime > 0.0f) return;
  remainingTime = 0.0f;
  // Update() also runs for idle boosts, so this check makes OnEnd fire once per activation rather
  // than every frame.
  if (!bActive) return;
  // Cleared before the callbacks, so that applyValues() already sees the boost as over and writes
  // 0.
  bActive = false;
  for (const auto& f : OnEnd)
    if (f) f();
}

std::string AdsBonus::ToString() const { return FloatExtension::Format(value) + postfix; }

std::string AdsBonus::GetDescriptionString() const {
  // The 3 minutes are part of the text and not read from duration, so the two have to be changed
  // together.
  return "<color=#FFFFFF>" + Translator::Translate(description) + "</color><color=#00FF00>" +
         FloatExtension::Format(value) + postfix + "</color><color=#FFFFFF> " + Translator::Translate("on") +
         " </color><color=#00FF00>3 " + Translator::Translate("min");
}

std::string boostTimerText(float remainingSeconds) {
  const int s = remainingSeconds > 0.0f ? static_cast<int>(remainingSeconds) : 0;
  // Whole hours are dropped from the minutes: 3725 s gives 62 - 60 = 2 minutes and 5 seconds,
  // shown as "02:05".
  return fmt::format("{:02d}:{:02d}", s / 60 - (s / 3600) * 60, s % 60);
}

// --- the panel

AdsBonuses::AdsBonuses(const AdsBonuses& other)
    : BehaviourOf<AdsBonuses>(other),
      resourcesIcon(other.resourcesIcon),
      powerIcon(other.powerIcon),
      speedIcon(other.speedIcon),
      itemUI(other.itemUI),
      parentUI(other.parentUI),
      rowSpacing(other.rowSpacing),
      bonusButton(other.bonusButton),
      buttonTimer(other.buttonTimer) {}

AdsBonuses::~AdsBonuses() {
  // Only the panel that holds the shared pointer clears it, so the end of a second panel leaves
  // the first one reachable.
  if (instance == this) instance = nullptr;
}

void AdsBonuses::awake() {
  // The first panel to wake takes the place; later ones leave it alone.
  if (instance == nullptr) instance = this;
}

void AdsBonuses::onDestroy() {
  if (instance == this) {
    instance = nullptr;
    // The values outlive the panel, so a boost cut short by its end would otherwise stay in force
    // with nobody left to count it down.
    adsBoostValues() = AdsBoostValues{};
  }
}

bool AdsBonuses::anyActive() const {
  for (const AdsBonus* b : allBonuses)
    if (b->bActive) return true;
  return false;
}

void AdsBonuses::applyValues() {
  // Writes all three values each time, so one call serves both the start and the end of any boost.
  AdsBoostValues& v = adsBoostValues();
  v.resourcesPercent = resourcesBonus.bActive ? resourcesBonus.value : 0.0f;
  v.powerPercent = powerBonus.bActive ? powerBonus.value : 0.0f;
  v.speedAdd = speedBonus.bActive ? speedBonus.value : 0.0f;
}

void AdsBonuses::start() {
  struct Row {
    AdsBonus* bonus;
    const char* name;
    float value;
    const char* postfix;
    const char* description;
    const std::string* icon;
  };
  const Row rows[] = {
      {&resourcesBonus, "Resources income", 50.0f, "%", "Increases the money of every fish by ",
       &resourcesIcon},
      {&powerBonus, "Power Up", 100.0f, "%", "Increases fishing power by ", &powerIcon},
      {&speedBonus, "Turbo speed", 20.0f, "", "Increases the boat's speed by ", &speedIcon},
  };
  allBonuses.clear();
  for (const Row& r : rows) {
    AdsBonus& b = *r.bonus;
    // Wipes the old callbacks too, so a second start() would not stack listeners on the same
    // boost.
    b = AdsBonus{};
    b.value = r.value;
    b.name = r.name;
    b.postfix = r.postfix;
    b.description = r.description;
    b.icon = *r.icon;
    b.duration = 180.0f;
    // One boost at a time: while any of them runs, none can be started, the running one included.
    b.CanActivateFunc = [this] { return !anyActive() && adAvailability; };
    // What the boost does, for as long as it runs.
    b.OnStart.push_back([this] { applyValues(); });
    b.OnEnd.push_back([this] { applyValues(); });
    // These point at this panel's own members, which is why the copy constructor leaves the list
    // and the boosts out and a copy fills its own here.
    allBonuses.push_back(&b);
  }
  // Added after the applyValues() callbacks, so the new percentage is in place before the fish are
  // marked.
  resourcesBonus.OnStart.push_back([this] { UpdateFishCost(); });
  resourcesBonus.OnEnd.push_back([this] { UpdateFishCost(); });
  // Nothing runs yet, so this writes zeros over whatever an earlier panel left.
  applyValues();
  if (ecs::World* w = graph().world()) available_ = adGlobals(*w).RewardedAvailable;
  // Taken from the object as the scene has it, so update() touches the button only when the wish
  // differs from what shows.
  buttonShown_ = isShown(bonusButton);

  if (itemUI) {
    int i = 0;
    for (AdsBonus* b : allBonuses) {
      SceneObject& row = graph().instantiate(itemUI, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parentUI);
      // Each row moves down from the template's place: with a spacing of 150 the rows sit at 0,
      // -150 and -300 from it.
      if (auto* part = row.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
        part->widget()->rect.anchoredPosition.y -= rowSpacing * static_cast<float>(i);
      if (auto* item = row.behaviour<UIAdsBonusItem>()) item->Init(*b);
      ++i;
    }
  }
}

void AdsBonuses::update() {
  const float dt = time().deltaTime;
  // Boosts count scaled time, so they stand still while the game's time does; the check below
  // counts unscaled time.
  for (AdsBonus* b : allBonuses) b->Update(dt);
  if (bonusButton != nullptr) {
    ecs::World* w = graph().world();
    // The experiment's answer reads the store: asked once a second, not every frame.
    cohortCheckIn_ -= time().unscaledDeltaTime;
    if (cohortCheckIn_ <= 0.0f) {
      cohortCheckIn_ = 1.0f;
      bonusButtonCohort_ = ABTestingSystem::GetShowBonusButton();
    }
    // The button waits for more than 180 seconds of play, even for players in the experiment's
    // group.
    const bool show = bonusButtonCohort_ && w != nullptr && adsPlayTime(*w) > 180.0;
    if (show != buttonShown_) {
      setShown(bonusButton, show);
      buttonShown_ = show;
    }
  }
  // The ad service's availability reaches the boosts through the shared flag.
  if (available_ != nullptr) adAvailability = available_->value();
  if (buttonTimer != nullptr) {
    const AdsBonus* running = nullptr;
    for (const AdsBonus* b : allBonuses)
      if (b->bActive) running = b;
    // Comparing whole seconds rewrites the text once a second. -1 stands for no boost, and the
    // field starts at -2 so the first frame always writes.
    const int seconds = running != nullptr ? static_cast<int>(running->remainingTime) : -1;
    if (seconds != buttonTimerSeconds_) {
      buttonTimerSeconds_ = seconds;
      buttonTimer->text = running != nullptr ? boostTimerText(running->remainingTime) : std::string();
    }
  }
}

void AdsBonuses::UpdateFishCost() {
  ecs::World* w = graph().world();
  if (w == nullptr) return;
  // Fish without both markers are left out; the rest only get a mark here, their value is not
  // computed in this call.
  const ecs::Filter fish = w->filter().with<FishComponent, InitializedMarker, ActiveMarker>().build();
  for (ecs::Entity e : fish) w->add<RefreshMarker>(e);
}

// --- a row

void UIAdsBonusItem::Init(AdsBonus& bonus) {
  stat = &bonus;
  if (btnActivate != nullptr) btnActivate->onClick.addListener([this] { PressActivate(); });
  if (NameText != nullptr) NameText->text = Translator::Translate(bonus.name);
  if (description != nullptr) description->setText(bonus.GetDescriptionString());
  // A boost without a sprite leaves the row's own picture in place.
  if (icon != nullptr && !bonus.icon.empty()) icon->sprite = bonus.icon;
  Refresh();
}

void UIAdsBonusItem::PressActivate() {
  // A press is only reported; the boost itself starts in GetReward(), when the ad succeeds.
  if (stat == nullptr) return;
  if (ecs::World* w = graph().world()) reportAdsEvent(*w, "BonusTryActivate", {{"BonusType", stat->name}});
}

void UIAdsBonusItem::GetReward() {
  // Asked again at the moment of success, because another boost may have started since the button
  // was pressed.
  if (stat == nullptr || !stat->IsCanActivate()) return;
  resetInterstitialPause(true);
  stat->Activate();
  if (ecs::World* w = graph().world()) reportAdsEvent(*w, "ShowRewarded", {{"BonusType", stat->name}});
}

void UIAdsBonusItem::Refresh() {
  if (stat == nullptr) return;
  const bool can = stat->IsCanActivate();
  setShown(blockPanel, !can);
  if (btnActivate != nullptr) btnActivate->interactable = can;
}

void UIAdsBonusItem::update() {
  // The button's component may not exist yet when the row starts, so this tries every frame until
  // it does; bound_ then keeps the listener from being added twice.
  if (!bound_ && adButton != nullptr && graph().world() != nullptr) {
    if (auto* c = graph().world()->tryGet<AdvertisingButtonComponent>(adButton->entity())) {
      c->OnSuccess.push_back([this] { GetReward(); });
      bound_ = true;
    }
  }
  if (stat == nullptr) return;
  // Availability is looked at every tenth frame only, so the cover may lag a change by a few
  // frames.
  if (time().frameCount % 10 == 0) Refresh();
  const int seconds = stat->bActive ? static_cast<int>(stat->remainingTime) : -1;
  // Only a new whole second, or a start or end of the boost, gets past this line.
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  if (timerText != nullptr) timerText->text = stat->bActive ? boostTimerText(stat->remainingTime) : std::string();
}

// Starts from what the scene shows, so the first update() corrects the alarm if it is wrong.
void UIAlarmOnAds::start() { shown_ = isShown(alarm); }

void UIAlarmOnAds::update() {
  // Stays false with no panel, which hides the alarm.
  bool any = false;
  if (AdsBonuses* bonuses = AdsBonuses::instance)
    for (const AdsBonus* b : bonuses->allBonuses) any = any || b->IsCanActivate();
  if (any == shown_) return;
  setShown(alarm, any);
  shown_ = any;
}

}  // namespace dh::game
