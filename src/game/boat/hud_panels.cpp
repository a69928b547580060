/*
 * Runs the boat's screen pieces: the wallet text, the full-hold notice, the fuel prompt, the level
 * banner, the steering hint and the coins of a sale. Their start methods find the panel and the
 * shared values, and update compares the game's state with what is shown and animates the
 * difference. Three of them read the boat through a filter that asks for InitializedMarker, so
 * they stay idle until BoatInitializer is done. They show the game's state and leave it alone,
 * apart from the hint, which saves that it was completed.
 */
#include "game/boat/hud_panels.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/transform.hpp"
#include "ecs/world.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/boat_component.hpp"
#include "game/base/base_provider.hpp"
#include "game/economy/bank_pointers.hpp"
#include "game/state/markers.hpp"
#include "game/state/player_prefs_extension.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

// Fills the text at once instead of leaving the scene's placeholder up until the first update.
void WalletCounter::start() {
  update();
}

void WalletCounter::update() {
  if (Variables::instance == nullptr || Variables::instance->currency == nullptr ||
      Variables::instance->onBoatCurrency == nullptr)
    return;
  const float main = Currency::currencies().Get(Currency::Type::Money);
  const float onBoard = Currency::onBoatCurrencies().Get(Currency::Type::Money);
  // The text is rebuilt only when the amount differs from the last one shown, which saves
  // formatting a string each frame.
  if (mainText != nullptr && main != shownMain_) {
    shownMain_ = main;
    mainText->text = FloatExtension::FormatWhole(main);
  }
  // Rebuilt in a new language too.
  if (onBoardText != nullptr && (onBoard != shownOnBoard_ || Translator::langIndex != shownLanguage_)) {
    shownOnBoard_ = onBoard;
    shownLanguage_ = Translator::langIndex;
    onBoardText->text =
        fmt::format("{} +{}", Translator::Translate("on board"), FloatExtension::FormatWhole(onBoard));
  }
}

namespace {

ui::Widget* ownWidget(SceneObject& self) {
  auto* part = self.part<WidgetPart>();
  return part != nullptr ? part->widget() : nullptr;
}

// Accepts a null widget and calls setActive only on a real change, so callers can pass the wanted
// state every frame.
void show(ui::Widget* widget, bool shown) {
  if (widget != nullptr && widget->activeSelf != shown) widget->setActive(shown);
}

template <class G>
G* globalNamed(ecs::World* world, std::string_view name) {
  // Gives null for an unknown name and also for a global of another type, so the type asked for
  // has to match the registered one.
  return world != nullptr ? dynamic_cast<G*>(world->globals().findByName(name)) : nullptr;
}

// A gentle throb between 1 and 1 + size, `rate` times a second.
float pulse(float& phase, float rate, float size, float dt) {
  // The caller keeps the phase between frames. Wrapping it below 1 keeps it precise however long
  // the throb runs.
  phase = std::fmod(phase + dt * rate, 1.0f);
  // Starts and ends at full size: with size 0.1 the result is 1 at phase 0, 1.05 at 0.25 and 1.1
  // at 0.5.
  return 1.0f + size * 0.5f * (1.0f - std::cos(2.0f * std::numbers::pi_v<float> * phase));
}

const BoatComponent* firstBoat(ecs::World* world, const ecs::Filter& boats) {
  if (world == nullptr) return nullptr;
  const ecs::Entity e = boats.first();
  return e ? &world->get<BoatComponent>(e) : nullptr;
}

}  // namespace

bool fuelOnlyReachesHome(float fuelLeft, float fuelPerFrame, float distanceHome, float speed, float slack,
                         float margin) {
  // With no use of fuel or no speed the divisions below have no meaning; the negated tests turn
  // NaN away as well.
  if (!(fuelPerFrame > 0.0f) || !(speed > 0.0f)) return false;
  // Fuel use is counted per frame, and 60 is the frame rate BoatInitializer sets; the two have to
  // change together. With 600 fuel at 0.5 a frame this is 20 seconds. A way of 100 at speed 10
  // with slack 1.5 takes 15, so a margin of 5 just brings up the prompt.
  const float secondsOfFuel = fuelLeft / (fuelPerFrame * 60.0f);
  const float secondsHome = distanceHome / speed * slack;
  return secondsOfFuel <= secondsHome + margin;
}

// --- HoldFullNotice

void HoldFullNotice::start() {
  if (panel == nullptr) panel = ownWidget(object());
  ecs::World* w = graph().world();
  if (w == nullptr) return;
  boats_ = w->filter().with<BoatComponent, InitializedMarker>().build();
  arrows_ = w->filter().with<GPSComponent, BaseMarker>().build();
  cargo_ = globalNamed<ecs::GlobalVariable<float>>(w, "boatCurrentCargo");
  show(panel, false);
}

void HoldFullNotice::update() {
  ecs::World* w = graph().world();
  const BoatComponent* boat = firstBoat(w, boats_);
  // A boat with a hold of 0 is left out, since an empty hold would otherwise count as full.
  const bool full = boat != nullptr && cargo_ != nullptr && boat->cargo > 0.0f && cargo_->value() >= boat->cargo;
  // Runs only on a change. The throb restarts from full size, and when the hold empties the arrows
  // are put back to scale 1 here, because the code that scales them is not reached any more.
  if (full != shown_) {
    shown_ = full;
    show(panel, full);
    phase_ = 0.0f;
    if (!full)
      for (ecs::Entity e : arrows_)
        if (Transform* t = w->get<GPSComponent>(e).transform) t->setLocalScale(glm::vec3(1.0f));
  }
  if (!full) return;
  const float s = pulse(phase_, pulsesPerSecond, pulseScale, time().deltaTime);
  if (panel != nullptr) panel->rect.localScale = glm::vec3(s);
  // The way home: the arrow to the base throbs twice as much as the notice.
  for (ecs::Entity e : arrows_)
    if (Transform* t = w->get<GPSComponent>(e).transform) t->setLocalScale(glm::vec3(1.0f + 2.0f * (s - 1.0f)));
}

// --- FuelReturnPrompt

void FuelReturnPrompt::start() {
  if (panel == nullptr) panel = ownWidget(object());
  ecs::World* w = graph().world();
  if (w == nullptr) return;
  boats_ = w->filter().with<BoatComponent, InitializedMarker>().build();
  bases_ = w->filter().with<BaseComponent>().build();
  fuel_ = globalNamed<ecs::GlobalVariable<float>>(w, "boatCurrentFuel");
  show(panel, false);
}

void FuelReturnPrompt::update() {
  ecs::World* w = graph().world();
  const BoatComponent* boat = firstBoat(w, boats_);
  bool prompt = false;
  // An empty tank brings no prompt: there is no way home left to advise.
  if (boat != nullptr && boat->transform != nullptr && fuel_ != nullptr && fuel_->value() > 0.0f) {
    const glm::vec3 at = boat->transform->position();
    // Below 0 means that no base has been found yet.
    float home = -1.0f;
    // The way to the nearest base's sale circle, where the boat is refuelled.
    for (ecs::Entity e : bases_) {
      const BaseComponent& base = w->get<BaseComponent>(e);
      if (base.transform == nullptr) continue;
      const glm::vec3 p = base.transform->position();
      // Measured flat, without height, to the edge of the circle: 50 from the centre of a circle
      // of 12 gives 38, and inside it gives 0.
      const float d = std::max(0.0f, glm::distance(glm::vec2(at.x, at.z), glm::vec2(p.x, p.z)) - base.normalTriggerSize);
      if (home < 0.0f || d < home) home = d;
    }
    // This one test covers both a missing base (-1) and a boat already inside the circle (0).
    prompt = home > 0.0f &&
             fuelOnlyReachesHome(fuel_->value(), static_cast<float>(boat->fuelPerSec), home, boat->speed, slack,
                                 marginSeconds);
  }
  show(panel, prompt);
  if (prompt && panel != nullptr)
    panel->rect.localScale = glm::vec3(pulse(phase_, 2.0f, 0.06f, time().deltaTime));
}

// --- LevelUpBanner

void LevelUpBanner::start() {
  if (panel == nullptr) panel = ownWidget(object());
  show(panel, false);
  auto* level = globalNamed<ecs::GlobalVariable<int>>(graph().world(), "boatCurrentLevel");
  if (level == nullptr) return;
  // The level at the start is the baseline, so a loaded game does not celebrate it.
  shownLevel_ = level->value();
  subscription_ = level->subscribe([this](std::span<const int> values) {
    if (values.empty()) return;
    // Only the newest value counts: a jump from 3 to 5 in one batch shows a single banner for 5.
    const int now = values.back();
    // Only a rise is a level-up: the loaded level, a repeat or a reset shows nothing.
    if (now > shownLevel_ && shownLevel_ >= 0) {
      timeLeft_ = showTime;
      if (levelText != nullptr) levelText->text = fmt::format("{} {}", Translator::Translate("Level"), now);
      show(panel, true);
    }
    // Follows falls too, so after a reset from 8 to 1 the rise to 2 shows the banner again.
    shownLevel_ = now;
  });
}

void LevelUpBanner::update() {
  if (timeLeft_ <= 0.0f) return;
  timeLeft_ -= time().deltaTime;
  const float t = 1.0f - timeLeft_ / showTime;  // 0 .. 1 over its time
  if (panel != nullptr) {
    // Pops in a little past full size, settles, then shrinks away over the last tenth.
    float s = 1.0f;
    // The scale goes from 0.6 to 1.1 in the first tenth, is back at 1 by 0.15, holds, and falls
    // from 1 to 0 between 0.9 and the end.
    if (t < 0.1f)
      s = 0.6f + 0.5f * t / 0.1f;
    else if (t < 0.15f)
      s = 1.1f - 2.0f * (t - 0.1f);
    else if (t > 0.9f)
      s = 1.0f - (t - 0.9f) * 10.0f;
    // The last frame can overshoot the end, which would make the scale negative and mirror the
    // panel.
    panel->rect.localScale = glm::vec3(std::max(s, 0.0f));
  }
  if (timeLeft_ <= 0.0f) show(panel, false);
}

// --- SteerHint

void SteerHint::start() {
  if (panel == nullptr) panel = ownWidget(object());
  done_ = PlayerPrefsExtension::GetBool(savedKey);
  show(panel, !done_);
  if (ecs::World* w = graph().world()) boats_ = w->filter().with<BoatComponent, InitializedMarker>().build();
}

void SteerHint::update() {
  if (done_) return;
  phase_ = std::fmod(phase_ + time().deltaTime * 0.6f, 1.0f);
  if (hand != nullptr) hand->rect.anchoredPosition.x = sweep * std::sin(2.0f * std::numbers::pi_v<float> * phase_);
  const BoatComponent* boat = firstBoat(graph().world(), boats_);
  if (boat == nullptr || boat->transform == nullptr) return;
  const glm::vec3 at = boat->transform->position();
  // The first sight of the prepared boat gives the reference point, so being placed at a saved
  // position does not count as steering.
  if (!haveStart_) {
    haveStart_ = true;
    startX_ = at.x;
    startZ_ = at.z;
    return;
  }
  // This is the straight distance from that point, not the length of the path: circling close to
  // it does not finish the hint.
  if (glm::distance(glm::vec2(at.x, at.z), glm::vec2(startX_, startZ_)) < doneDistance) return;
  done_ = true;
  PlayerPrefsExtension::SetBool(savedKey, true);
  show(panel, false);
}

// --- SaleFeedback

ui::Widget* SaleFeedback::findScreenWidget(const std::string& path) {
  SceneObject* o = path.empty() ? nullptr : graph().find(path);
  return o != nullptr ? ownWidget(*o) : nullptr;
}

void SaleFeedback::start() {
  if (panel == nullptr) panel = ownWidget(object());
  sell_ = globalNamed<ecs::GlobalSignal>(graph().world(), "sell");
  if (panel != nullptr)
    for (int i = 0; i < coins; ++i) {
      ui::Widget& coin = panel->addChild("Coin" + std::to_string(i));
      coin.rect.sizeDelta = glm::vec2(56.0f);
      ui::Image& picture = coin.addImage();
      picture.sprite = coinSprite;
      picture.raycastTarget = false;  // flying feedback never takes a tap meant for what lies below
      coin.setActive(false);
      coins_.push_back(&coin);
    }
  // The label stays hidden until a sale gives it an amount.
  if (amountText != nullptr && amountText->owner != nullptr) amountText->owner->setActive(false);
}

void SaleFeedback::update() {
  // The main and boat scenes may come after this one: look once they are there.
  if (counter_ == nullptr) counter_ = findScreenWidget(counterPath);
  if (target_ == nullptr) target_ = findScreenWidget(targetPath);
  const float onBoard = Variables::instance != nullptr && Variables::instance->onBoatCurrency != nullptr
                            ? Currency::onBoatCurrencies().Get(Currency::Type::Money)
                            : 0.0f;
  // Uses the money seen on the previous frame, since the sale may already have emptied the boat's
  // wallet. A sale with nothing on board shows nothing.
  if (sell_ != nullptr && sell_->isPublished() && lastOnBoard_ > 0.0f) {
    // 0 starts the animation, or restarts it if a sale comes while one is running; a negative time
    // means idle.
    time_ = 0.0f;
    if (amountText != nullptr) {
      amountText->text = "+" + FloatExtension::FormatWhole(lastOnBoard_);
      if (amountText->owner != nullptr) amountText->owner->setActive(true);
    }
  }
  lastOnBoard_ = onBoard;
  if (time_ < 0.0f) return;
  time_ += time().deltaTime;
  // Half a flight is shared out among the coins: 8 coins with a flight of 0.8 seconds leave 0.05
  // apart, so the last one starts at 0.35.
  const float dt = flightTime / static_cast<float>(std::max(coins, 1)) * 0.5f;  // the stagger
  const glm::vec2 from = panel != nullptr && panel->canvas() != nullptr ? panel->canvas()->screenSize() * 0.5f
                                                                          : glm::vec2(0.0f);
  const glm::vec2 to = target_ != nullptr ? target_->screenPosition() : from;
  bool flying = false;
  for (std::size_t i = 0; i < coins_.size(); ++i) {
    const float t = (time_ - dt * static_cast<float>(i)) / flightTime;
    const bool up = t >= 0.0f && t < 1.0f;
    // Coins still waiting have a negative t and count as flying, so the animation does not end
    // before the last one has landed.
    flying = flying || t < 1.0f;
    if (coins_[i]->activeSelf != up) coins_[i]->setActive(up);
    if (!up) continue;
    // An arc: out and up first, then into the wallet.
    const float e = t * t * (3.0f - 2.0f * t);
    glm::vec2 p = from + (to - from) * e;
    // The lift is 0 at both ends and largest halfway. The panel needs no null test here because
    // coins exist only if there was a panel at the start.
    p.y += 120.0f * std::sin(std::numbers::pi_v<float> * t) * (panel->canvas() != nullptr ? 1.0f : 0.0f);
    coins_[i]->setScreenPosition(p);
  }
  // The wallet bumps while the coins land, and the amount rises from it and fades.
  const float landing = time_ - flightTime;
  if (counter_ != nullptr)
    counter_->rect.localScale =
        glm::vec3(landing > 0.0f && landing < 0.5f ? 1.0f + 0.12f * std::sin(std::numbers::pi_v<float> * landing / 0.5f)
                                                   : 1.0f);
  if (amountText != nullptr && amountText->owner != nullptr) {
    ui::Widget& label = *amountText->owner;
    const float k = std::clamp(time_ / (flightTime + 1.0f), 0.0f, 1.0f);
    if (target_ != nullptr) label.setScreenPosition(to + glm::vec2(-40.0f, -70.0f + 90.0f * k));
    // Opaque for the first 0.6 of its time, then fades evenly: k = 0.8 gives an alpha of about
    // 0.5.
    amountText->color.a = k < 0.6f ? 1.0f : std::max(0.0f, 1.0f - (k - 0.6f) / 0.4f);
    if (k >= 1.0f) label.setActive(false);
  }
  // Waits for both the last coin and the label, whose time ends one second after the first
  // landing; with long flights the coins are the later of the two.
  if (!flying && landing >= 1.0f) {
    time_ = -1.0f;
    if (counter_ != nullptr) counter_->rect.localScale = glm::vec3(1.0f);
  }
}

}  // namespace dh::game
