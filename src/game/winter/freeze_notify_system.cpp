/*
 * Watches the boat's cold and shows one warning at a time on the thermometer's label. onAwake
 * builds a list of warnings, each with its own condition; onUpdate tests them in list order and
 * show plays the text and the fades. notifyShowed is shared by all of them: show sets it, and a
 * tween callback clears it about five seconds later, which lets the next warning through.
 */
#include "game/winter/freeze_notify_system.hpp"


#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/material.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/translator.hpp"
#include "game/winter/winter_boat.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::game {

namespace {
constexpr float kRepeatSeconds = 5.0f;
const glm::vec4 kStageColor(1.0f, 0.0f, 0.0f, 1.0f);
const glm::vec4 kFrostColor(0.4f, 0.3f, 0.9f, 1.0f);

constexpr const char* kStageFormat = "Frozen {0} Stage: boat efficiency = {1}%";

// The search resumes after the inserted value, so a value that contains the key is not replaced
// again. The key must not be empty, since an empty one matches everywhere and the loop would not
// end.
std::string replaceAll(std::string text, std::string_view key, std::string_view value) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}
// "Frozen 2 Stage: boat efficiency = 40%" from the format in any language.
std::string stageText(std::string_view format, int stage) {
  return replaceAll(replaceAll(std::string(format), "{0}", std::to_string(stage)), "{1}",
                    std::to_string(80 - 20 * stage));
}
}  // namespace

// The tween callbacks capture this, and notifyShowed would be written after destruction if they
// stayed alive. They are registered under the panel or under this, so both targets are killed
// here, along with the label's.
FreezeNotifySystem::~FreezeNotifySystem() {
  tween::tweens().kill(this);
  for (const NotifyObject& n : notifies_) {
    if (n.label != nullptr) tween::tweens().kill(n.label);
    if (n.panelBlack != nullptr) tween::tweens().kill(n.panelBlack);
  }
}

void FreezeNotifySystem::onAwake() {
  ecs::World& w = world();
  boats_ = winterBoatFilter(w);
  const ecs::Filter thermometers = w.filter().with<ThermometerComponent>().build();
  // The thermometer is looked up just this once. Without it the list stays empty and onUpdate has
  // nothing to do.
  if (thermometers.empty()) return;
  const UIThermometer* view = w.get<ThermometerComponent>(thermometers.first()).thermometer;
  if (view == nullptr) return;

  // The conditions keep a copy of this lambda and fetch the boat at each test, so they hold no
  // pointer to a component between frames.
  const auto boat = [this]() -> const BoatComponent* {
    return boats_.empty() ? nullptr : &world().get<BoatComponent>(boats_.first());
  };
  const auto add = [&](std::string text, glm::vec4 color, std::function<bool()> condition) {
    NotifyObject n;
    n.text = std::move(text);
    n.phrase = n.text;
    n.color = color;
    n.TriggerFunc = std::move(condition);
    n.label = view->labelNotify;
    n.panelBlack = view->panelBlack;
    n.labelMaterial = view->labelNotifyMaterial;
    notifies_.push_back(std::move(n));
  };
  // Warning n needs a frozen level of at least n + 1. A boat that jumps straight to level 3
  // therefore meets the conditions of stages 0, 1 and 2, and these are shown one after another.
  for (int n = 0; n < 4; ++n) {
    add(stageText(kStageFormat, n), kStageColor, [boat, n] {
      const BoatComponent* b = boat();
      const ColdParameters cold = coldParameters();
      if (b == nullptr || !cold.valid()) return false;
      float cap = 0.0f;
      float start = 0.0f;
      bool isMax = false;
      return Balance::GetFrozenLvl(boatCold(*b) / cold.capacity, cap, start, isMax) >= n + 1;
    });
    // Replaces the finished English text that add stored, so all four stages are translated
    // through one row and the numbers are filled in afterwards.
    notifies_.back().phrase = kStageFormat;
    notifies_.back().stage = n;
  }
  const struct {
    const char* text;
    float seconds;
  } rates[] = {{"Cool overboard", 1200.0f}, {"The frost is getting stronger", 500.0f}, {"Terrible frost over the sea", 200.0f}};
  for (const auto& rate : rates) {
    const float seconds = rate.seconds;
    add(rate.text, kFrostColor, [boat, seconds] {
      const BoatComponent* b = boat();
      const ColdParameters cold = coldParameters();
      if (b == nullptr || !cold.valid()) return false;
      // True when the cold, at its current rate, would fill an empty capacity in under `seconds`.
      // With a capacity of 100 and 200 seconds, the rate must exceed 0.5 per second.
      return b->currentColdDPS / cold.capacity > 1.0f / seconds;
    });
  }
}

void FreezeNotifySystem::onUpdate(float deltaTime) {
  for (NotifyObject& n : notifies_) {
    n.remainingTime -= deltaTime;
    // A warning held back by notifyShowed keeps its flag unset, so it can still fire once the
    // screen is free, if its condition holds then.
    if (n.remainingTime <= 0.0f && !n.flag && !notifyShowed && n.TriggerFunc()) {
      log::debug("Show");
      n.remainingTime = kRepeatSeconds;
      n.flag = true;
      show(n);
    }
    if (n.flag && !n.TriggerFunc()) n.flag = false;
  }
}

void FreezeNotifySystem::show(NotifyObject& n) {
  n.remainingTime = kRepeatSeconds;
  notifyShowed = true;
  if (n.label != nullptr) {
    std::string shown = n.stage >= 0 ? stageText(Translator::Translate(n.phrase), n.stage) : Translator::Translate(n.phrase);
    n.label->text = std::move(shown);
    n.label->color = n.color;
    if (n.labelMaterial != nullptr) n.labelMaterial->setColor("_UnderlayColor", glm::vec4(1.0f));
    if (ui::Widget* widget = n.label->owner) {
      tween::tweens().kill(n.label);
      // The killed tween may have stopped halfway. The new one is relative, so it must start from
      // 1 to swing to 1.15 and back; the even number of yoyo loops ends it at 1 again.
      widget->rect.localScale = glm::vec3(1.0f);
      tween::tweens()
          .scale(&widget->rect.localScale, glm::vec3(0.15f, 0.15f, 0.0f), 0.7f)
          .setRelative()
          .setLoops(4, tween::LoopType::Yoyo)
          .setEase(tween::Ease::Linear)
          .setTarget(n.label);
    }
  }
  if (ui::CanvasGroup* panel = n.panelBlack) {
    tween::tweens().kill(panel);
    panel->alpha = 0.0f;
    tween::tweens().fade(&panel->alpha, 1.0f, 0.5f).setTarget(panel);
    // The fade out starts at 4 s and takes 1 s, so the screen is released at 5 s, the same as in
    // the branch without a panel and as kRepeatSeconds.
    tween::tweens()
        .fade(&panel->alpha, 0.0f, 1.0f)
        .setDelay(4.0f)
        .setTarget(panel)
        .onComplete([this] { notifyShowed = false; });
  } else {
    tween::tweens().delayedCall(5.0f, [this] { notifyShowed = false; }).setTarget(this);
  }
}

}  // namespace dh::game
