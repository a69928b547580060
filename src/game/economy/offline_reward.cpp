/*
 * Earns passive income into a bank, up to its capacity, and moves it to the player's wallet on
 * demand. At start the time since the stored quit is credited, then update() runs Tick once per
 * second of play; both go through AddReward, which clamps the content and redraws text and bar.
 * Collect empties the bank at once and parks the sum in pendingPay_, which PayPending hands to the
 * wallet a second later, or sooner if the game quits or the bank is destroyed. The bank building
 * listens to the same content variable to show its money stacks, and turns its door and handle as
 * the player enters and leaves.
 */
#include "game/economy/offline_reward.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/euler.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"
#include "engine/core/random.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/tween_binding.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/settings.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

namespace {

using buy_types::StatType;

// Null when the shared variables do not exist yet or hold no entry for this stat; statValue
// accepts that null.
ecs::GlobalVariable<int>* sharedLevel(StatType type) {
  if (Variables::instance == nullptr) return nullptr;
  IntVariable* const* v = Variables::instance->statCurrentLevel.find(type);
  return v != nullptr ? *v : nullptr;
}

// Without a level variable the balance is asked for level -1, and without the shared variables the
// value is 0. A capacity of 0 then means a bank that holds nothing.
float statValue(StatType type, const ecs::GlobalVariable<int>* level) {
  if (level != nullptr) return Balance::GetValue(type, level->value());
  return Variables::instance != nullptr ? Balance::GetValue(type, -1) : 0.0f;
}

ui::Widget* widgetOf(SceneObject& object) {
  WidgetPart* w = object.part<WidgetPart>();
  return w != nullptr ? w->widget() : nullptr;
}

}  // namespace

// Copies the scene data only. Subscription, tweens, flying coins, pending pay and the quit hook's
// handle stay with the original, since their callbacks point at it; the copy makes its own in
// start().
OfflineReward::OfflineReward(const OfflineReward& o)
    : BehaviourOf<OfflineReward>(o),
      lastDate(o.lastDate),
      rewardMoney(o.rewardMoney),
      bankCapacityLevel(o.bankCapacityLevel),
      passiveEarnLevel(o.passiveEarnLevel),
      rewardText(o.rewardText),
      collect(o.collect),
      slider(o.slider),
      Coin(o.Coin),
      Canvas(o.Canvas),
      coinTarget(o.coinTarget),
      coinTargetPath(o.coinTargetPath),
      incomeSound(o.incomeSound) {}

OfflineReward::~OfflineReward() {
  fillTween_.kill();
  tween::tweens().kill(this);
}

// PayPending has to come first: the delayed payment is a tween targeted at this bank, so the kill
// below would drop it and the money with it.
void OfflineReward::onDestroy() {
  PayPending();
  alive_.reset();
  capacitySubscription_.dispose();
  fillTween_.kill();
  tween::tweens().kill(this);
  endCoins();
}

// The coins' callbacks know this bank: coins still flying go with it (their tweens with them).
void OfflineReward::endCoins() {
  // The tweens are killed before the object goes, and the records are freed last, because the path
  // tween writes into the record's position until it is killed.
  for (const auto& coin : coins_)
    if (SceneObject* o = graph().get(coin->object)) {
      tween::tweens().kill(tween::TargetId(o));
      graph().destroy(*o);
    }
  coins_.clear();
}

float OfflineReward::capacity() const {
  return statValue(StatType::bankCapacity, bankCapacityLevel);
}

void OfflineReward::start() {
  if (bankCapacityLevel == nullptr) bankCapacityLevel = sharedLevel(StatType::bankCapacity);
  if (passiveEarnLevel == nullptr) passiveEarnLevel = sharedLevel(StatType::passiveEarn);
  tickTimer_ = 0.0f;
  if (slider != nullptr) slider->interactable = false;  // a gauge, not a control
  // A negative capacity is raised to 0, so the accepted range never has its upper end below its
  // lower one.
  if (rewardMoney != nullptr)
    rewardMoney->setCheck([C = std::max(capacity(), 0.0f)](float& content) {
      return saved::checkRange(content, 0.0f, C, 0.0f);
    });
  // Called even when the income is 0, because this call also draws the text and the bar for the
  // first time.
  AddReward(OfflineIncome());
  if (collect != nullptr && rewardMoney != nullptr) {
    collect->interactable = rewardMoney->value() != 0.0f;
    collect->onClick = [this] { Collect(); };
  }
  // Adding 0 clamps the content to the new capacity and redraws the text and the bar, so an
  // upgrade shows without waiting for the next Tick.
  if (bankCapacityLevel != nullptr)
    capacitySubscription_ = bankCapacityLevel->subscribe([this](std::span<const int>) { AddReward(0.0f); });
  // The quit time is written when the game stops; a bank that is gone by then writes nothing.
  alive_ = std::make_shared<OfflineReward*>(this);
  // The hook holds a weak pointer because it can outlive the bank. onDestroy resets alive_, after
  // which lock() fails and the hook does nothing.
  platform::quitHooks().add("bank quit time", [weak = std::weak_ptr<OfflineReward*>(alive_)] {
    if (auto self = weak.lock()) {
      (*self)->PayPending();
      (*self)->SaveQuitTime();
    }
  });
}

std::optional<DateTime> OfflineReward::savedQuitTime() {
  if (lastDate == nullptr) return std::nullopt;
  const std::string& text = lastDate->value();
  if (text.empty()) return std::nullopt;  // never quit yet
  const std::optional<DateTime> quit = parseGeneralDate(text);
  if (!quit) {
    // Kept aside for a look later; the bank simply starts from what it holds.
    saved::keepHeldAside(lastDate->saveKey(), "not a date; no offline income", lastDate->name());
    // Cleared so that the next read stops at the empty check above instead of setting the same
    // text aside again.
    lastDate->setValue(std::string());
    return std::nullopt;
  }
  return quit;
}

// The stat is a rate per minute, hence the division by 60. At 30 per minute, 3 hours away are
// 10800 seconds, cut to 7200, which gives 7200 * 30 / 60 = 3600; AddReward then cuts that to the
// free capacity.
float OfflineReward::OfflineIncome() {
  const std::optional<DateTime> quit = savedQuitTime();
  if (!quit) return 0.0f;
  const double away = Clock::device().now().totalSeconds() - quit->totalSeconds();
  if (away < 0.0) {
    log::warning("bank: the last quit ({}) is later than now: the clock was set back; no offline income",
                 lastDate->value());
    return 0.0f;
  }
  const float seconds = std::min(maxOfflineSeconds, static_cast<float>(away));
  return seconds * statValue(StatType::passiveEarn, passiveEarnLevel) / 60.0f;
}

// Reached from the delayed call, the quit hook and onDestroy. Whichever comes first pays the whole
// sum and zeroes it, so the others find nothing left and the money is paid once.
void OfflineReward::PayPending() {
  // Only money the bank really held reaches the wallet.
  if (!std::isfinite(pendingPay_) || pendingPay_ <= 0.0f) {
    pendingPay_ = 0.0f;
    return;
  }
  // With no wallet the amount stays pending, so a later call can still pay it.
  CurrencyVariable* wallet = Variables::instance != nullptr ? Variables::instance->currency : nullptr;
  if (wallet == nullptr) return;
  wallet->add(CurrencyTuple{Currency::Type::Money, pendingPay_});
  pendingPay_ = 0.0f;
  // Outside a frame (quitting) nothing else writes the wallet's key.
  if (wallet->saved()) store().setString(wallet->saveKey(), wallet->toText(wallet->value()));
}

// With 18:00 stored and the clock set back to 15:00, quitting leaves 18:00 in place. An unreadable
// date is cleared by savedQuitTime and then replaced by the current time.
void OfflineReward::SaveQuitTime() {
  if (lastDate == nullptr) return;
  // The latest moment seen stays: a clock set back and forth again must not pay the time away twice.
  const DateTime clock = Clock::device().now();
  const std::optional<DateTime> quit = savedQuitTime();
  if (quit && quit->totalSeconds() >= clock.totalSeconds()) return;
  const std::string now = formatGeneralDate(clock);
  lastDate->setValue(now);
  // The frame that would write the variable is over by now: write its key and make it durable.
  if (lastDate->saved()) {
    store().setString(lastDate->saveKey(), lastDate->toText(now));
    store().commit();
  }
}

void OfflineReward::update() {
  tickTimer_ += time().deltaTime;
  while (tickTimer_ >= 1.0f) {
    // Subtracting one second instead of resetting to 0 carries the remainder over, so the beat
    // does not drift: 1.02 leaves 0.02 for the next second.
    tickTimer_ -= 1.0f;
    Tick();
  }
  // A coin whose object is gone (landed, or destroyed with its canvas) has no tween left.
  std::erase_if(coins_,
                [this](const std::unique_ptr<FlyingCoin>& c) { return graph().get(c->object) == nullptr; });
}

// Besides earning, this is what wakes the collect button after Collect has switched it off. With a
// rate of 0 the button stays off.
void OfflineReward::Tick() {
  const float rate = statValue(StatType::passiveEarn, passiveEarnLevel) / 60.0f;
  if (rate > 0.0f && collect != nullptr && !collect->interactable) collect->interactable = true;
  AddReward(rate);
}

// With 95 held, 10 added and a capacity of 100, the content becomes 100 and the other 5 are lost.
// The upper bound is kept at 0 or more because std::clamp needs its low end not to exceed its high
// end.
void OfflineReward::AddReward(float amount) {
  if (rewardMoney == nullptr) return;
  const float C = capacity();
  const float content = std::clamp(rewardMoney->value() + amount, 0.0f, std::max(C, 0.0f));
  if (rewardText != nullptr)
    rewardText->text = FloatExtension::FormatWhole(content) + " / " + FloatExtension::FormatWhole(C);
  rewardMoney->setValueNextFrame(content);
  // A bank of no capacity shows an empty bar rather than 0/0.
  drawBar(C > 0.0f ? content / C : 0.0f);
}

void OfflineReward::drawBar(float target) {
  if (slider == nullptr) return;
  // A bar tween still running is ended first, or two of them would write the slider at once. The
  // new one sets out from where the bar stands, so the movement has no jump.
  fillTween_.kill();
  fillTween_ =
      tween::tweens().value(slider->value(), target, 0.5f, [s = slider](float v) { s->setValue(v); });
  fillTween_.setTarget(this);
}

void OfflineReward::Collect() {
  if (rewardMoney == nullptr) return;
  const float a = rewardMoney->value();
  rewardMoney->setValueNextFrame(0.0f);
  const float C = capacity();
  if (rewardText != nullptr) rewardText->text = "0 / " + FloatExtension::FormatWhole(C);
  // The tween must end before the slider is zeroed, otherwise its next step would lift the bar
  // again.
  fillTween_.kill();
  if (slider != nullptr) slider->setValue(0.0f);
  // Two coins fly in any case, plus one for each full tenth of the capacity: 55 of 100 gives 5 + 2
  // = 7, and a full bank gives 12. They set off 0.05 seconds apart.
  const int n = (C > 0.0f ? static_cast<int>(std::trunc(a * 10.0f / C)) : 0) + 2;
  for (int i = 0; i < n; ++i) {
    auto t = tween::tweens().delayedCall(0.05f * static_cast<float>(i), [this] { flyCoin(); });
    t.setTarget(this);
  }
  // Added rather than assigned, so collecting again before the first payment keeps both sums. The
  // earlier delayed call then pays them together.
  pendingPay_ += a;
  auto pay = tween::tweens().delayedCall(1.0f, [this] { PayPending(); });
  pay.setTarget(this);
  if (incomeSound != nullptr)
    incomeSound->play();
  else
    Audio::PlayShared(Audio::SoundsType::Income);
  if (collect != nullptr) collect->interactable = false;
}

// One random offset shapes the whole flight. With r = 40 the coin starts 40 to the right of the
// button and 50 above it, swings through a point 200 right and 250 above, and ends at the target.
void OfflineReward::flyCoin() {
  if (!Coin || Canvas == nullptr || collect == nullptr) return;
  const glm::vec2 from = collect->owner->screenPosition();
  const float r = Random::shared().range(-80.0f, 80.0f);
  SceneObject& copy = graph().instantiate(*Coin.root, Canvas);
  ui::Widget* w = widgetOf(copy);
  if (w == nullptr) {
    graph().destroy(copy);
    return;
  }
  // Held by pointer because the path tween keeps the address of `position`, which must not move
  // when the vector grows.
  coins_.push_back(std::make_unique<FlyingCoin>());
  FlyingCoin* coin = coins_.back().get();
  coin->position = glm::vec3(from.x + r, from.y + 50.0f, 0.0f);
  coin->object = copy.id();
  w->setScreenPosition(glm::vec2(coin->position));
  // Once found, the target is kept for later coins. While it is not found, each new coin searches
  // again and flies back to the button.
  if (coinTarget == nullptr && !coinTargetPath.empty())
    if (SceneObject* target = graph().find(coinTargetPath)) coinTarget = widgetOf(*target);
  const glm::vec2 to = coinTarget != nullptr ? coinTarget->screenPosition() : from;
  const std::array<glm::vec3, 2> waypoints = {glm::vec3(from.x + 5.0f * r, from.y + 250.0f, 0.0f),
                                              glm::vec3(to, 0.0f)};
  // Both tweens write into the coin (its widget, its position): bound to its object, they end
  // when it goes, however it goes.
  auto shrink = tween::tweens().scale(&w->rect.localScale, 0.0f, 1.0f);
  bindTo(shrink.setEase(tween::Ease::InQuart), copy);
  auto path = tween::tweens().path(&coin->position, waypoints, 1.0f);
  bindTo(path.setEase(tween::Ease::InOutQuad), copy);
  path.onUpdate([w, coin] { w->setScreenPosition(glm::vec2(coin->position)); });
  // The shrink lasts as long as the path and writes into the widget, so the object's tweens are
  // killed before it is destroyed. The coin's record stays until update() sees that the object is
  // gone.
  path.onComplete([&copy] {
    tween::tweens().kill(tween::TargetId(&copy));
    copy.graph().destroy(copy);
  });
}

// --- the bank building

BankAnimation::BankAnimation(const BankAnimation& o)
    : BehaviourOf<BankAnimation>(o),
      door(o.door),
      duration(o.duration),
      open(o.open),
      close(o.close),
      ease(o.ease),
      handleDuration(o.handleDuration),
      handleRotate(o.handleRotate),
      handleEase(o.handleEase),
      moneyRow(o.moneyRow),
      bankCapacityLevel(o.bankCapacityLevel),
      bankReward(o.bankReward) {}

BankAnimation::~BankAnimation() {
  tween::tweens().kill(this);
}

void BankAnimation::onDestroy() {
  subscription_.dispose();
  tween::tweens().kill(this);
}

void BankAnimation::start() {
  if (bankCapacityLevel == nullptr) bankCapacityLevel = sharedLevel(StatType::bankCapacity);
  // The subscription reports later changes; the direct Redraw below sets the stacks for the
  // content the bank already has.
  if (bankReward != nullptr)
    subscription_ = bankReward->subscribe([this](std::span<const float>) { Redraw(); });
  Redraw();
}

// The share is rounded down, so the last stack appears only when the bank is full: with 5 stacks,
// 70 of 100 gives 3.5 and shows 3. Empty slots in moneyRow count towards the total but draw
// nothing.
void BankAnimation::Redraw() {
  if (bankReward == nullptr) return;
  const float C = statValue(StatType::bankCapacity, bankCapacityLevel);
  const float k = static_cast<float>(moneyRow.size());
  const int shown = C > 0.0f ? static_cast<int>(std::trunc(bankReward->value() / C * k)) : 0;
  for (std::size_t i = 0; i < moneyRow.size(); ++i) {
    SceneObject* stack = moneyRow[i];
    const bool on = static_cast<int>(i) < shown;
    if (stack != nullptr && stack->activeSelf() != on) stack->setActive(on);
  }
}

// Blends from the rotation held at the time of the call. The tween is targeted at this building,
// so kill(this) stops it, and `then` runs only if the turn completes.
void BankAnimation::turn(Transform* t, glm::quat to, float seconds, tween::Ease e,
                         std::function<void()> then) {
  if (t == nullptr) return;
  const glm::quat from = t->localRotation();
  auto tw = tween::tweens().value(0.0f, 1.0f, seconds,
                                  [t, from, to](float x) { t->setLocalRotation(glm::slerp(from, to, x)); });
  tw.setEase(e).setTarget(this);
  if (then) tw.onComplete(std::move(then));
}

// The handle turns first and the door follows once it is done; a door without a handle opens at
// once. Killing the running turns also cancels a closing that is still under way.
void BankAnimation::onTriggerEnter(SceneObject& other) {
  if (other.tag != "Player" || door == nullptr) return;
  tween::tweens().kill(this);
  Transform* handle = door->childCount() > 0 ? door->child(0) : nullptr;
  auto openDoor = [this] { turn(door, eulerRotation(open), duration, ease, nullptr); };
  if (handle == nullptr) {
    openDoor();
    return;
  }
  turn(handle, handle->localRotation() * eulerRotation(handleRotate), handleDuration, handleEase, openDoor);
}

// Mirrors the opening: the door swings shut first, and only then does the handle turn back by the
// opposite angle.
void BankAnimation::onTriggerExit(SceneObject& other) {
  if (other.tag != "Player" || door == nullptr) return;
  tween::tweens().kill(this);
  Transform* handle = door->childCount() > 0 ? door->child(0) : nullptr;
  turn(door, eulerRotation(close), duration, ease, [this, handle] {
    if (handle != nullptr)
      turn(handle, handle->localRotation() * eulerRotation(-handleRotate), handleDuration, handleEase,
           nullptr);
  });
}

}  // namespace dh::game
