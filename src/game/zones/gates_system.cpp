/*
 * Opens and closes the gates that bar the boat's way and shows their info windows. Level gates
 * open when their level is published, with a camera flight to each; buy gates open for money, for
 * good or for openTime seconds. ActiveMarker on a buy gate means bought, and InitializedMarker on
 * a window means in use. onAwake restores the saved state, then each frame runs windows, expiry,
 * level-ups and purchases in that order, so a window shows a purchase or an expiry one frame
 * later. The counter flights_ spans the delayed camera flights and decides when the controls
 * return.
 */
#include "game/zones/gates_system.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/boat/steering_components.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/zones/gate_saved_time.hpp"
#include "game/zones/screen_point.hpp"

namespace dh::game {

namespace {
constexpr float kSunkHeight = -50.0f;
constexpr float kSinkSeconds = 3.0f;
constexpr float kWindowGrowSeconds = 1.0f;
constexpr float kWindowShrinkSeconds = 0.5f;
constexpr float kWindowRaise = 10.0f;
// A clock that goes back by less than this is rounding, not a clock set back.
constexpr double kClockSlack = 0.5;
const glm::vec4 kShortColor{1.0f, 0.25f, 0.25f, 1.0f};
const glm::vec4 kEnoughColor{1.0f, 1.0f, 1.0f, 1.0f};

double nowSeconds() { return Clock::device().now().totalSeconds(); }

// Hides by scaling to zero, so the widget's object stays active.
void setShown(ui::Widget* w, bool shown) {
  if (w != nullptr) w->rect.localScale = glm::vec3(shown ? 1.0f : 0.0f);
}

// A currency without an entry in the wallet counts as too little, while an exact amount is enough.
bool hasMoney(const Cost& cost) {
  const CurrencyDictionary& wallet = Currency::currencies().value();
  const CurrencyData* data = wallet.find(cost.type);
  return data != nullptr && data->value >= cost.value;
}
}  // namespace

void GatesSystem::onAwake() {
  ecs::World& w = world();
  windows_ = w.filter().with<GateInfoComponent, InitializedMarker>().build();
  freeWindows_ = w.filter().with<GateInfoComponent>().without<InitializedMarker>().build();
  gates_ = w.filter().with<GateComponent>().build();
  boats_ = w.filter().with<BoatComponent>().build();
  levelGates_ = w.filter().with<GateComponent>().without<BuyTypeMarker>().build();
  buyGates_ = w.filter().with<GateComponent, BuyTypeMarker>().build();
  boughtGates_ = w.filter().with<GateComponent, BuyTypeMarker, ActiveMarker>().build();
  canvases_ = w.filter().with<GatesCanvasComponent>().build();
  joysticks_ = w.filter().with<JoystickComponent>().build();
  cameraPoints_ = w.filter().with<CameraPointComponent>().build();
  currentlevel = &requiredGlobal<IntVariable>(w, "boatCurrentLevel");
  gateBuy = &requiredGlobal<IntEvent>(w, "gateBuy");

  const int level = currentlevel->value();
  // Goes first, because SetGateState needs the barrier, collider and colour that prepare finds.
  for (ecs::Entity e : gates_) prepare(w.get<GateComponent>(e));
  for (ecs::Entity e : levelGates_) {
    GateComponent& gate = w.get<GateComponent>(e);
    SetGateState(gate, level >= gate.requiredLevel);
    if (gate.fog != nullptr) gate.fog->object().setActive(level < gate.requiredLevel);
  }
  for (ecs::Entity e : buyGates_) {
    GateComponent& gate = w.get<GateComponent>(e);
    const std::optional<double> bought = readGateBuyTime(gate.saveId);
    // A gate without a purchase keeps its barrier as the scene placed it; SetGateState is not
    // called for it.
    if (!bought) continue;
    gate.buyTimeSeconds = *bought;
    const double timer = timerOf(gate);
    // Seeds the ceiling that expiryStep holds the countdown under, so it must be set before
    // reanchor, which reads it.
    gate.lastTime = static_cast<float>(std::max(timer, 0.0));
    // The clock stands before the purchase, so timerOf gave the full openTime; moving the purchase
    // to the present lets the countdown run from there.
    if (gate.openTime > 0 && nowSeconds() < gate.buyTimeSeconds) reanchor(gate);
    // A timed gate whose time ran out while the game was closed starts closed; the expiry step
    // clears its purchase in the first frame.
    SetGateState(gate, timer > 0.0 || gate.openTime == 0);
    // Given to a run-out gate as well, since expiryStep walks boughtGates_, which asks for this
    // marker.
    w.add<ActiveMarker>(e);
  }
  w.commit();
}

// Finds the barrier's parts, taking the first child as the barrier when the scene names none. The
// colour has to be read before any fade, because closing brings the alpha back to this value.
void GatesSystem::prepare(GateComponent& gate) {
  if (gate.transform == nullptr) return;
  if (gate.barrier == nullptr) {
    const auto& children = gate.transform->children();
    if (!children.empty()) gate.barrier = children.front();
  }
  if (gate.barrier != nullptr) {
    gate.barrierCollider = gate.barrier->object().partInChildren<Collider>();
    gate.barrierVisual = gate.barrier->object().partInChildren<Visual>();
    if (gate.barrierVisual != nullptr) gate.barrierColor = gate.barrierVisual->color;
  }
}

// The flag and the collider switch at once, while the barrier takes kSinkSeconds to move: an
// opening gate can be passed before it has sunk, and a closing one blocks before it has risen.
void GatesSystem::SetGateState(GateComponent& gate, bool state) {
  gate.opened = state;
  if (gate.barrier == nullptr) return;
  if (gate.barrierCollider != nullptr) gate.barrierCollider->enabled = !state;
  auto& tw = tween::tweens();
  Transform* barrier = gate.barrier;
  // Ends a movement still running, so that a reversal starts from the present height and two
  // tweens do not both write y.
  tw.kill(barrier);
  const glm::vec3 local = barrier->localPosition();
  // Replaces y alone and rereads the position at each step. The target set at the end is what the
  // kill above looks for.
  tw.value(local.y, state ? kSunkHeight : 0.0f, kSinkSeconds, [barrier](float y) {
      glm::vec3 p = barrier->localPosition();
      p.y = y;
      barrier->setLocalPosition(p);
    }).setTarget(barrier);
  // The fade has the visual as its own target, apart from the movement, and ends at the remembered
  // alpha when the gate closes.
  if (Visual* visual = gate.barrierVisual) {
    tw.kill(visual);
    const float shown = gate.barrierColor.a;
    tw.value(visual->color.a, state ? 0.0f : shown, kSinkSeconds, [visual](float a) {
        visual->color.a = a;
      }).setTarget(visual);
  }
}

void GatesSystem::playOpenEffect(const GateComponent& gate) {
  if (!gate.openEffect || gate.transform == nullptr) return;
  gate.transform->object().graph().instantiate(gate.openEffect, gate.transform->position(),
                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Moves the purchase so that exactly lastTime seconds are left now, and saves it. With openTime
// 60, lastTime 20 and the clock at 1000, the purchase becomes 960, and 60 - (1000 - 960) is 20
// again.
void GatesSystem::reanchor(GateComponent& gate) {
  const double seconds = nowSeconds() - (static_cast<double>(gate.openTime) - gate.lastTime);
  gate.buyTimeSeconds = seconds;
  writeGateBuyTime(gate.saveId, DateTime{static_cast<std::int64_t>(seconds * DateTime::ticksPerSecond),
                                         DateTimeKind::local});
}

// A negative purchase time means not bought and gives 0. For a gate with openTime 0 the result is
// 0 at the purchase and negative from then on.
double GatesSystem::timerOf(const GateComponent& gate) const {
  if (gate.buyTimeSeconds < 0.0) return 0.0;
  return gateTimeLeft(gate.openTime, gate.buyTimeSeconds, nowSeconds());
}

void GatesSystem::onUpdate(float) {
  ecs::World& w = world();
  // Cleared once a frame, which limits showWindow to one new window copy per frame.
  windowRequested_ = false;
  if (!boats_.empty()) {
    const BoatComponent& boat = w.get<BoatComponent>(boats_.first());
    if (boat.transform != nullptr) windowsStep(boat.transform->position());
  }
  expiryStep();
  levelUpStep();
  purchaseStep();
}

void GatesSystem::windowsStep(const glm::vec3& boatPosition) {
  ecs::World& w = world();
  for (ecs::Entity e : gates_) {
    GateComponent& gate = w.get<GateComponent>(e);
    const bool buyGate = w.has<BuyTypeMarker>(e);
    // An opened level gate needs no window; openLevelGate has already hidden the one it had.
    if (!buyGate && gate.opened) continue;
    const bool bought = buyGate && w.has<ActiveMarker>(e);
    // Bought for good: there is no countdown to show, so the window goes even while the boat is
    // near.
    if (bought && gate.openTime == 0) {
      if (gate.infoEntity) hideWindow(gate);
      continue;
    }
    if (gate.transform == nullptr) continue;
    const float distance = glm::distance(gate.transform->position(), boatPosition);
    if (distance < static_cast<float>(gate.showDistance)) {
      // A handle whose window entity has died counts as no window, and showWindow then finds
      // another.
      if (gate.infoEntity && w.isAlive(gate.infoEntity)) {
        updateWindow(e, gate);
      } else {
        showWindow(e, gate);
      }
    } else if (gate.infoEntity) {
      hideWindow(gate);
    }
  }
}

// Counts the bought gates down and closes those whose time is over. lastTime is the lowest
// remaining time seen so far and is the value the window shows.
void GatesSystem::expiryStep() {
  ecs::World& w = world();
  bool closed = false;
  for (ecs::Entity e : boughtGates_) {
    GateComponent& gate = w.get<GateComponent>(e);
    double timer = timerOf(gate);
    // Seconds left never grow, whatever the device clock does: a clock set back moves the
    // purchase back with it, so the gate goes on closing from where it was.
    if (gate.openTime > 0 && timer > static_cast<double>(gate.lastTime) + kClockSlack) {
      // With lastTime 20, a timer of 20.3 is within the slack and lastTime stays 20, while 20.6
      // comes here and the purchase is moved until 20 seconds are left.
      reanchor(gate);
      timer = gate.lastTime;
    }
    if (timer >= 0.0) {
      gate.lastTime = static_cast<float>(std::min(timer, static_cast<double>(gate.lastTime)));
      continue;
    }
    // Gates bought for good get here with a negative timer and must not be closed.
    if (gate.openTime == 0) continue;
    writeGateClosed(gate.saveId);
    // Makes timerOf treat the gate as not bought.
    gate.buyTimeSeconds = -1.0;
    gate.lastTime = 0.0f;
    // The packed keys in updateWindow start at 1, so -1 matches none and forces the texts to be
    // written again.
    gate.shownKey = -1;
    SetGateState(gate, false);
    w.remove<ActiveMarker>(e);
    closed = true;
  }
  if (closed) w.commit();
}

// Plans the camera's tour of the newly opened gates. Gates start one kGateInterval apart, counted
// across all levels of the frame, and the return follows one interval after the last slot: two
// gates start at 0 and 1 intervals, the return at 3.
void GatesSystem::levelUpStep() {
  const auto levels = currentlevel->batch();
  if (levels.empty()) return;
  ecs::World& w = world();
  int matching = 0;
  // Every level published in the frame counts: two level-ups in one frame open both levels' gates.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int level = levels[i];
    // Skips a level already handled in this batch: of 3, 3, 4 the second 3 is passed over, so its
    // gates are not scheduled twice.
    if (std::find(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(i), level) !=
        levels.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    for (ecs::Entity e : levelGates_) {
      GateComponent& gate = w.get<GateComponent>(e);
      // The level must match exactly, unlike the comparison in onAwake, so each level passed has
      // to be published for its gates to open here.
      if (gate.requiredLevel != level || gate.opened) continue;
      const float delay = kGateInterval * static_cast<float>(matching);
      ++matching;
      // Each planned flight, the return included, adds one here and must take one off when it
      // ends; a missed decrement would keep the controls locked.
      ++flights_;
      if (matching == 1) lockControls(true);
      // Captures the entity and not the component reference, because the gate is looked up again
      // after the delay.
      tween::tweens().delayedCall(delay, [this, e] { openLevelGate(e); }, true);
    }
  }
  // With no gate to show the return still comes, 2 s after the level-up.
  ++flights_;
  tween::tweens().delayedCall(kGateInterval * static_cast<float>(matching) + kGateInterval,
                              [this] { returnCamera(); }, true);
}

// Handles the last purchase published in the frame; earlier ones in the same batch are dropped.
// Money and level are checked here because the window shows its button even when either falls
// short.
void GatesSystem::purchaseStep() {
  if (gateBuy->batch().empty()) return;
  const int saveId = gateBuy->last();
  ecs::World& w = world();
  bool bought = false;
  for (ecs::Entity e : buyGates_) {
    GateComponent& gate = w.get<GateComponent>(e);
    // A gate already bought is passed over, so a repeated press does not charge again while it is
    // open.
    if (gate.saveId != saveId || w.has<ActiveMarker>(e)) continue;
    if (!hasMoney(gate.cost) || currentlevel->value() < gate.requiredLevel) continue;
    Currency::currencies().subtract(gate.cost);
    const DateTime now = Clock::device().now();
    writeGateBuyTime(gate.saveId, now);
    gate.buyTimeSeconds = now.totalSeconds();
    // Raises the ceiling to the full time. Left at the 0 of an earlier expiry, it would make
    // expiryStep see the timer as grown and move the purchase back until no time was left.
    gate.lastTime = static_cast<float>(gate.openTime);
    gate.shownKey = -1;
    SetGateState(gate, true);
    playOpenEffect(gate);
    w.add<ActiveMarker>(e);
    log::message("gate {} bought for {} {}", gate.saveId, gate.cost.value, currencyTypeName(gate.cost.type));
    bought = true;
  }
  if (bought) w.commit();
}

// Takes a free window from the pool or, when there is none, creates a copy. The copy is not tied
// to the gate here: a later frame finds it among the free windows.
void GatesSystem::showWindow(ecs::Entity gateEntity, GateComponent& gate) {
  ecs::World& w = world();
  gate.infoEntity = ecs::kNullEntity;
  if (!freeWindows_.empty()) {
    const ecs::Entity window = freeWindows_.first();
    gate.infoEntity = window;
    gate.shownKey = -1;
    // Takes the window out of the free ones, so another gate in reach during the same frame does
    // not get it too.
    w.add<InitializedMarker>(window);
    w.commit();
    updateWindow(gateEntity, gate);
    return;
  }
  if (windowRequested_ || !gate.infoWindowPrefab || canvases_.empty()) return;
  const GatesCanvasComponent& canvas = w.get<GatesCanvasComponent>(canvases_.first());
  if (canvas.transform == nullptr) return;
  SceneObject& copy = canvas.transform->object().graph().instantiate(
      gate.infoWindowPrefab, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), canvas.transform);
  // Scale zero keeps the copy unseen and is also the state from which updateWindow starts the
  // growth.
  if (auto* info = w.tryGet<GateInfoComponent>(copy.entity()))
    if (info->transform != nullptr) info->transform->rect.localScale = glm::vec3(0.0f);
  windowRequested_ = true;
}

// Gives the window back to the pool at once, while it is still shrinking, so it must be cut off
// from its gate here.
void GatesSystem::hideWindow(GateComponent& gate) {
  ecs::World& w = world();
  const ecs::Entity window = gate.infoEntity;
  gate.infoEntity = ecs::kNullEntity;
  gate.shownKey = -1;
  if (!w.isAlive(window)) return;
  w.remove<InitializedMarker>(window);
  w.commit();
  GateInfoComponent& info = w.get<GateInfoComponent>(window);
  // A pooled window may serve another gate next. Without this its button could still buy the old
  // one; the reset id makes updateWindow set a listener again.
  if (info.buyButton != nullptr) info.buyButton->onClick.removeAllListeners();
  info.listenerSaveId = -1;
  if (ui::Widget* root = info.transform) {
    auto& tw = tween::tweens();
    tw.kill(root);
    tw.to(&root->rect.localScale, glm::vec3(0.0f), kWindowShrinkSeconds).setTarget(root);
  }
}

// Rewrites the texts when the packed key changes, but handles growth and position on every call,
// since the camera may move while the texts stay the same.
void GatesSystem::updateWindow(ecs::Entity gateEntity, GateComponent& gate) {
  ecs::World& w = world();
  GateInfoComponent* info = w.tryGet<GateInfoComponent>(gate.infoEntity);
  if (info == nullptr) return;
  const bool buyGate = w.has<BuyTypeMarker>(gateEntity);
  const bool bought = buyGate && w.has<ActiveMarker>(gateEntity);
  const int level = currentlevel->value();
  const bool short_ = !hasMoney(gate.cost);
  // Whole seconds, so the countdown's text is rewritten about once a second and not every frame.
  const int seconds = bought ? static_cast<int>(std::trunc(gate.lastTime)) : 0;
  // What the texts depend on, packed: the kind of window, the money, the level line, the seconds.
  const int key = !buyGate ? 1 : !bought ? (short_ ? 2 : 3) : 4 + (level < gate.requiredLevel ? 1 : 0) + 2 * seconds;

  // For a bought gate with 12 s left the key is 28 when the level is reached and 29 when it is
  // not; at 11 s it is 26 or 27. Keys 1 to 3 belong to the gates not bought, so no two cases share
  // a key.
  if (key != gate.shownKey) {
    gate.shownKey = key;
    const std::string space = " ";
    if (buyGate && !bought) {
      if (info->buyButton != nullptr && info->listenerSaveId != gate.saveId) {
        IntEvent* event = gateBuy;
        const int saveId = gate.saveId;
        // The press just publishes the id, and purchaseStep does the buying. Captured by value,
        // the id does not depend on the gate component staying in place.
        info->buyButton->onClick = [event, saveId] { event->publish(saveId); };
        info->listenerSaveId = saveId;
      }
      if (info->levelMinOut != nullptr)
        info->levelMinOut->text = Translator::Translate("Level") + space + std::to_string(gate.requiredLevel);
      if (info->mainWindowOut != nullptr)
        info->mainWindowOut->text = gate.openTime <= 0
                                        ? Translator::Translate("Open")
                                        : Translator::Translate("Open for") + space + std::to_string(gate.openTime) +
                                              space + Translator::Translate("sec") + "?";
      if (info->priceOut != nullptr) {
        info->priceOut->text = FloatExtension::Format(gate.cost.value);
        info->priceOut->color = short_ ? kShortColor : kEnoughColor;
      }
      if (info->iconCurrency != nullptr)
        info->iconCurrency->sprite = fmt::format("currency_{}", static_cast<int>(gate.cost.type));
      setShown(info->minLevelBar, true);
      setShown(info->buyButton != nullptr ? info->buyButton->owner : nullptr, true);
    } else if (!buyGate) {
      setShown(info->minLevelBar, false);
      if (info->mainWindowOut != nullptr)
        info->mainWindowOut->text = Translator::Translate("Level") + space + std::to_string(gate.requiredLevel) +
                                    space + Translator::Translate("required!");
      setShown(info->buyButton != nullptr ? info->buyButton->owner : nullptr, false);
    } else {
      setShown(info->minLevelBar, level < gate.requiredLevel);
      setShown(info->buyButton != nullptr ? info->buyButton->owner : nullptr, false);
      if (info->mainWindowOut != nullptr)
        info->mainWindowOut->text = Translator::Translate("Open time") + ": " + std::to_string(seconds) + space +
                                    Translator::Translate("sec");
    }
  }

  if (ui::Widget* root = info->transform) {
    // A reused window may still be shrinking. Its scale is not zero then, so growth waits until
    // the shrinking has ended.
    if (root->rect.localScale.x == 0.0f && !tween::tweens().isTweening(root))
      tween::tweens().to(&root->rect.localScale, glm::vec3(1.0f), kWindowGrowSeconds).setTarget(root);
  }
  if (gate.transform != nullptr) placeWindow(*info, gate.transform->position() + glm::vec3(0.0f, kWindowRaise, 0.0f));
}

void GatesSystem::placeWindow(GateInfoComponent& info, const glm::vec3& at) {
  ui::Widget* root = info.transform;
  if (root == nullptr || root->canvas() == nullptr) return;
  const std::optional<glm::vec2> p = canvasPointOf(world(), *root->canvas(), at);
  // Both anchors sit at the parent's zero corner, so anchoredPosition is measured from there
  // whatever anchors the prefab had.
  root->rect.anchorMin = root->rect.anchorMax = glm::vec2(0.0f);
  // Behind the camera the window goes off the screen rather than mirrored onto it.
  root->rect.anchoredPosition = p ? *p : glm::vec2(-10000.0f);
}

void GatesSystem::lockControls(bool locked) {
  ecs::World& w = world();
  if (!cameraPoints_.empty()) {
    CameraPointComponent& point = w.get<CameraPointComponent>(cameraPoints_.first());
    // The constraints are off during the flights, so they do not compete with flyCameraTo for the
    // camera point.
    point.positionConstraint.enabled = !locked;
    point.lookAtConstraint.enabled = !locked;
  }
  if (joysticks_.empty()) return;
  const ecs::Entity joystickEntity = joysticks_.first();
  JoystickComponent& joystick = w.get<JoystickComponent>(joystickEntity);
  if (joystick.variableJoystick != nullptr) joystick.variableJoystick->joystickEnabled = !locked;
  if (joystick.joystickGo != nullptr) joystick.joystickGo->setActive(!locked);
  // The marker is added or removed only when that changes something, so repeated calls with the
  // same value are allowed.
  if (locked && !w.has<LockInputMarker>(joystickEntity)) w.add<LockInputMarker>(joystickEntity);
  if (!locked && w.has<LockInputMarker>(joystickEntity)) w.remove<LockInputMarker>(joystickEntity);
  w.commit();
}

// Slides the camera point to the target and calls onArrival at the end. The camera moves by the
// same offset, which keeps its distance and angle to the point.
void GatesSystem::flyCameraTo(glm::vec3 target, std::function<void()> onArrival) {
  ecs::World& w = world();
  Transform* point = cameraPoints_.empty() ? nullptr : w.get<CameraPointComponent>(cameraPoints_.first()).transform;
  Transform* camera = MainCamera::Get(w);
  if (point == nullptr) {
    // Without a camera point the arrival still comes, at once, so gates open and flights_ goes
    // down.
    onArrival();
    return;
  }
  const glm::vec3 from = point->position();
  // The flight stays at the point's own height: from (0, 30, 0) to a gate at (100, 0, 40), the
  // halfway point is (50, 30, 20) and the camera has shifted by (50, 0, 20).
  target.y = from.y;
  const glm::vec3 cameraFrom = camera != nullptr ? camera->position() : glm::vec3(0.0f);
  tween::tweens()
      .value(0.0f, 1.0f, kFlightSeconds,
             [point, camera, from, target, cameraFrom](float t) {
               const glm::vec3 p = from + (target - from) * t;
               point->setPosition(p);
               if (camera != nullptr) camera->setPosition(cameraFrom + (p - from));
             })
      .setUpdate(true)
      .setTarget(point)
      .onComplete(std::move(onArrival));
}

void GatesSystem::openLevelGate(ecs::Entity gateEntity) {
  ecs::World& w = world();
  GateComponent* gate = w.tryGet<GateComponent>(gateEntity);
  if (gate == nullptr || gate->transform == nullptr) {
    // The flight will not take place, so its count is given back here and not on arrival.
    --flights_;
    return;
  }
  flyCameraTo(gate->transform->position(), [this, gateEntity] {
    // Counted down before the lookup, so the count stays right even if the gate disappeared during
    // the flight.
    --flights_;
    if (GateComponent* g = world().tryGet<GateComponent>(gateEntity)) {
      SetGateState(*g, true);
      playOpenEffect(*g);
      if (g->fog != nullptr) g->fog->object().setActive(false);
      // windowsStep passes over opened level gates, so the window has to be hidden here.
      if (g->infoEntity) hideWindow(*g);
    }
  });
}

// Flies to where the boat is when the return starts, or to the origin at the point's height
// without a boat.
void GatesSystem::returnCamera() {
  ecs::World& w = world();
  glm::vec3 home{0.0f};
  if (!boats_.empty()) {
    const BoatComponent& boat = w.get<BoatComponent>(boats_.first());
    if (boat.transform != nullptr) home = boat.transform->position();
  }
  flyCameraTo(home, [this] {
    // Only the last pending flight unlocks. With one gate flights_ goes 2, 1, 0; a level-up during
    // the tour adds its own flights, and the controls stay locked until those have ended too.
    if (--flights_ <= 0) {
      flights_ = 0;
      lockControls(false);
    }
  });
}

}  // namespace dh::game
