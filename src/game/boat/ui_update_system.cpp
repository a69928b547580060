/*
 * Keeps the sailing screen's bars, fuel gauges and catch rows in step with shared game variables
 * and the boat's own limits. UiUpdateSystem redraws the experience, cargo and health bars when
 * their variable is published, and levels the boat up on the way. FuelUiSystem instead reads the
 * fuel on each update. CatchInfoBoard and InfoWindowSystem share the catch rows: the board creates
 * or refreshes a row and sets its timer, and the system counts that down and destroys the row. The
 * InitializedMarker on a row hands it from one to the other, so the board must be built before it
 * shows anything.
 */
#include "game/boat/ui_update_system.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ecs/world.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/analytics/play_time_system.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/hud_components.hpp"
#include "game/economy/balance.hpp"
#include "game/fish/fish_component.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/settings.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/translator.hpp"
#include "game/framework/windows.hpp"
#include "game/state/boat_current_exp.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

const int UiUpdateSystem::Full = Animator::stringToHash("Full");

namespace {
// The experience a level asks for is kept in the price table, as the Money part of the `level`
// stat's price at that level.
float neededExp(int level) {
  return Balance::GetPrice(buy_types::StatType::level, level)[Currency::Type::Money];
}

// One decimal, halves to the even neighbour, as plain decimal text (7.25 -> "7.2", 20 -> "20").
// Rounded from the float's exact value: 7.35f lies just under 7.35 and reads 7.3.
std::string oneDecimal(float v) {
  // The product is taken in double because float would round it first: 7.35f * 10 becomes exactly
  // 73.5 in float and would end as 7.4, while in double it stays just under and gives 7.3.
  return fmt::format("{}", static_cast<float>(std::nearbyint(static_cast<double>(v) * 10.0) / 10.0));
}
}  // namespace

// The full text depends on the unrounded weight, so 19.96 of 20 still reads "(20/20)" and only 20
// or more switches to the full message.
std::string cargoBarText(float weight, float capacity) {
  if (weight >= capacity) return Translator::Translate("hold is full");
  return Translator::Translate("hold") + fmt::format("({}/{})", oneDecimal(weight), oneDecimal(capacity));
}

// Raises the level by one at most per call and starts experience again from zero, so any surplus
// over the threshold is dropped. The caller publishes the new level and gives the slider its next
// range.
bool levelUpWhenFull(BoatExpBarComponent& bar, BoatComponent& boat, ecs::GlobalVariable<int>& level,
                     ecs::GlobalVariable<float>& exp) {
  // The threshold is the slider's current maximum, not a fresh table lookup, so without a slider
  // no level is gained. Reaching the maximum exactly is enough.
  if (bar.expSlider == nullptr || bar.expSlider->maxValue() > exp.value()) return false;
  level.setValue(level.value() + 1);
  exp.setValue(0.0f);
  boat.level = static_cast<float>(level.value());
  // Bursts are queued one second apart. The count of bursts still pending or playing serves as the
  // delay, so a first level-up emits after 0 s and a second one right behind it after 1 s. Each
  // burst gives its place back one second after it was emitted.
  if (ParticleEmitter* effect = boat.levelUpEffect) {
    BoatComponent* b = &boat;
    tween::tweens().delayedCall(static_cast<float>(boat.currentEffectCount), [effect, b] {
      effect->emit(1);
      tween::tweens().delayedCall(1.0f, [b] { --b->currentEffectCount; });
    });
    ++boat.currentEffectCount;
  }
  return true;
}

void UiUpdateSystem::onAwake() {
  ecs::World& w = world();
  cargoFilter = w.filter().with<CargoBarComponent, InitializedMarker>().build();
  boatFilter = w.filter().with<BoatComponent, InitializedMarker>().build();
  expBarFilter = w.filter().with<BoatExpBarComponent, InitializedMarker>().build();
  boatHealthFilter = w.filter().with<BoatHealthBarComponent, InitializedMarker>().build();
  windowsFilter = w.filter().with<WindowComponent>().build();
  lowCargoActiveFilter = w.filter().with<LowCargoSignComponent>().build();
  // The shared variables have to be created before this system wakes; stopping here names the
  // cause instead of failing later on a null pointer.
  if (Variables::instance == nullptr || Variables::instance->boatCurrentExp == nullptr)
    throw std::logic_error("the heads-up display starts before the shared variables exist");
  boatCurrentExp = Variables::instance->boatCurrentExp;
  boatCurrentLevel = &requiredGlobal<ecs::GlobalVariable<int>>(w, "boatCurrentLevel");
  boatCargoCurrent = &requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
  boatCurrentHealth = &requiredGlobal<FloatVariable>(w, "boatCurrentHealth");
  windowOpen = &requiredGlobal<TextEvent>(w, "windowOpen");
  // Draws the experience bar at once instead of waiting for the first publish. It does nothing if
  // the bar or the boat is not initialized yet.
  expUpdate();
}

void UiUpdateSystem::onUpdate(float deltaTime) {
  ecs::World& w = world();
  if (windowOpen->isPublished()) {
    Audio::PlayShared(Audio::SoundsType::Button);
    switchNamedWindows(w, windowsFilter, windowOpen->last());
  }
  // All three flags are read before any handler runs, so what expUpdate writes to the experience
  // cannot change which bars are redrawn in this pass.
  const bool exp = boatCurrentExp->isPublished();
  const bool cargo = boatCargoCurrent->isPublished();
  const bool health = boatCurrentHealth->isPublished();
  if (exp) expUpdate();
  if (cargo) cargoUpdate();
  if (health) healthUpdate();

  // A sign is up for as long as its closeTimer is above zero, so setting a positive time is what
  // shows it. The timer keeps falling below zero afterwards, and the panel is touched only when
  // its visibility has to change.
  for (ecs::Entity e : lowCargoActiveFilter) {
    LowCargoSignComponent& sign = w.get<LowCargoSignComponent>(e);
    sign.closeTimer -= deltaTime;
    const bool up = sign.closeTimer > 0.0f;
    if (isShown(sign.signPanel) != up) setShown(sign.signPanel, up);
  }
}

void UiUpdateSystem::expUpdate() {
  ecs::World& w = world();
  const ecs::Entity barEntity = expBarFilter.first();
  const ecs::Entity boatEntity = boatFilter.first();
  if (!barEntity || !boatEntity) return;
  BoatExpBarComponent& bar = w.get<BoatExpBarComponent>(barEntity);
  BoatComponent& boat = w.get<BoatComponent>(boatEntity);
  // The level-up comes before the drawing, so the range, the numbers and the level text below
  // already belong to the new level.
  if (levelUpWhenFull(bar, boat, *boatCurrentLevel, *boatCurrentExp)) {
    boatCurrentLevel->publishNextFrame();
    // Play time is reported in whole units of 60, cut off rather than rounded: 150 is sent as 2.
    reportAnalyticsEvent(w, "NewLvl", std::to_string(boatCurrentLevel->value()),
                         static_cast<int>(PlayTimeSystem::_playTime / 60.0f));
  }
  const float needed = neededExp(boatCurrentLevel->value());
  if (bar.expSlider != nullptr) {
    // This range is also what the next levelUpWhenFull call compares against, so it must follow
    // each change of level.
    bar.expSlider->setRange(0.0f, needed);
    bar.expSlider->setValue(boatCurrentExp->value());
  }
  if (bar.textOut != nullptr)
    bar.textOut->text =
        FloatExtension::Format(boatCurrentExp->value()) + "/" + FloatExtension::Format(needed);
  if (bar.textLvl != nullptr) bar.textLvl->text = fmt::format("{}", boat.level);
}

// The capacity is read from the boat on each redraw, but a redraw comes only with a published
// cargo value; a changed capacity appears with the next one.
void UiUpdateSystem::cargoUpdate() {
  ecs::World& w = world();
  const ecs::Entity barEntity = cargoFilter.first();
  const ecs::Entity boatEntity = boatFilter.first();
  if (!barEntity || !boatEntity) return;
  CargoBarComponent& bar = w.get<CargoBarComponent>(barEntity);
  const BoatComponent& boat = w.get<BoatComponent>(boatEntity);
  const float weight = boatCargoCurrent->value();
  if (bar.bar != nullptr) {
    bar.bar->setRange(0.0f, boat.cargo);
    bar.bar->setValue(weight);
  }
  // The same test as in cargoBarText, so the animation, the colour and the text turn to "full"
  // together.
  const bool full = weight >= boat.cargo;
  if (bar.animator != nullptr) bar.animator->setBool(Full, full);
  if (bar.fill != nullptr) bar.fill->color = full ? bar.fullColor : bar.normalColor;
  if (bar.textOut != nullptr) bar.textOut->text = cargoBarText(weight, boat.cargo);
}

void UiUpdateSystem::healthUpdate() {
  ecs::World& w = world();
  const ecs::Entity barEntity = boatHealthFilter.first();
  const ecs::Entity boatEntity = boatFilter.first();
  if (!barEntity || !boatEntity) return;
  BoatHealthBarComponent& bar = w.get<BoatHealthBarComponent>(barEntity);
  const BoatComponent& boat = w.get<BoatComponent>(boatEntity);
  const float current = boatCurrentHealth->value();
  if (bar.bar != nullptr) {
    bar.bar->setRange(0.0f, boat.health);
    bar.bar->setValue(current);
  }
  if (bar.textOut != nullptr)
    bar.textOut->text = fmt::format("{} ({}/{})", Translator::Translate("hp"),
                                    FloatExtension::Format(current), FloatExtension::Format(boat.health));
}

void InfoWindowSystem::onAwake() {
  infoFilter = world().filter().with<CatchedInfoComponent, InitializedMarker>().build();
}

// A row goes in the first update that finds its timer already at zero or below, which is one
// update after the timer ran out.
void InfoWindowSystem::onUpdate(float deltaTime) {
  ecs::World& w = world();
  for (ecs::Entity e : infoFilter) {
    CatchedInfoComponent& info = w.get<CatchedInfoComponent>(e);
    if (info.timer > 0.0f) {
      info.timer -= deltaTime;
      continue;
    }
    if (info.transform != nullptr) {
      SceneObject& block = info.transform->object();
      // A join's bump may still be playing on the block's widget.
      if (auto* part = block.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
        tween::tweens().kill(part->widget());
      if (!block.destroyPending()) block.graph().destroy(block);
    }
    // Without the marker the row leaves infoFilter, so it is not handled again, and it no longer
    // counts towards the offset of new rows.
    w.remove<InitializedMarker>(e);
  }
}

void FuelUiSystem::onAwake() {
  ecs::World& w = world();
  gauges_ = w.filter().with<FuelUiComponent>().build();
  boatGauges_ = w.filter().with<FuelGaugeComponent>().build();
  boats_ = w.filter().with<BoatComponent, InitializedMarker>().build();
  currentFuel_ = &requiredGlobal<FloatVariable>(w, "boatCurrentFuel");
  // The gauge's text is rebuilt only when the shown percent changes, and after a change of language.
  languageChanged_ = dynamic_cast<ecs::GlobalSignal*>(w.globals().findByName("languageChanged"));
}

void FuelUiSystem::onUpdate(float) {
  ecs::World& w = world();
  const ecs::Entity boatEntity = boats_.first();
  if (!boatEntity) return;
  const float capacity = w.get<BoatComponent>(boatEntity).fuel;
  // A boat with no fuel capacity counts as empty, which also avoids dividing by zero.
  const float left =
      capacity > 0.0f ? std::clamp(currentFuel_->value() / capacity * 100.0f, 0.0f, 100.0f) : 0.0f;
  // Rounded up so that 0% appears only with an empty tank: 0.3 percent left still reads 1%.
  const int percent = static_cast<int>(std::ceil(left));
  // A missing languageChanged signal is accepted; the text then follows the percent alone.
  const bool retranslate = languageChanged_ != nullptr && languageChanged_->isPublished();
  for (ecs::Entity e : gauges_) {
    FuelUiComponent& gauge = w.get<FuelUiComponent>(e);
    const bool low = left <= gauge.warningPercent;
    if (isShown(gauge.warning) != low) setShown(gauge.warning, low);
    if (gauge.currentPercent != nullptr && (percent != shownPercent_ || retranslate))
      gauge.currentPercent->text = fmt::format("{} {}%", Translator::Translate("Fuel"), percent);
  }
  // Stored after the loop, so that every gauge is compared with the same earlier percent and none
  // misses the change.
  shownPercent_ = percent;
  for (ecs::Entity e : boatGauges_) {
    FuelGaugeComponent& gauge = w.get<FuelGaugeComponent>(e);
    if (gauge.fill == nullptr) continue;
    gauge.fill->setFillAmount(left * 0.01f);
    gauge.fill->color = fuelGaugeColor(gauge, left);
  }
}

// Both limits are inclusive and red is tested first. With redPercent 20 and amberPercent 50, 20
// gives red, 35 amber and 51 the full colour.
glm::vec4 fuelGaugeColor(const FuelGaugeComponent& gauge, float percentLeft) {
  if (percentLeft <= gauge.redPercent) return gauge.redColor;
  if (percentLeft <= gauge.amberPercent) return gauge.amberColor;
  return gauge.fullColor;
}

void CatchInfoBoard::build(ecs::World& world) {
  windows_ = world.filter().with<CatchedInfoWindowComponent>().build();
  shown_ = world.filter().with<CatchedInfoComponent, InitializedMarker>().build();
}

// Either adds the fish to the row of its kind or makes a new row. `countInHold` is displayed as
// given; nothing is counted here.
void CatchInfoBoard::show(ecs::World& world, SceneGraph& graph, const FishComponent& fish, int countInHold) {
  const ecs::Entity windowEntity = windows_.first();
  if (!windowEntity) return;
  const CatchedInfoWindowComponent& window = world.get<CatchedInfoWindowComponent>(windowEntity);
  // A catch of a kind already on the board joins its block: one row per kind, not per fish. The
  // board's own children are looked at (a handful), so a block made earlier in this frame counts.
  for (std::size_t i = 0; window.infoBlocksParent != nullptr && i < window.infoBlocksParent->childCount(); ++i) {
    SceneObject& child = window.infoBlocksParent->child(i)->object();
    // A row already on its way out cannot be joined, so the catch gets a new one.
    if (child.destroyPending()) continue;
    CatchedInfoComponent* found = world.isAlive(child.entity()) ? world.tryGet<CatchedInfoComponent>(child.entity())
                                                                 : nullptr;
    if (found == nullptr || found->kind != fish.fishName) continue;
    CatchedInfoComponent& info = *found;
    // Each further fish of the kind gives the row its full showing time again.
    info.timer = window.showTime;
    addEarned(info, fish);
    draw(info, countInHold);
    if (info.transform != nullptr)
      if (auto* part = info.transform->object().part<WidgetPart>(); part != nullptr && part->widget() != nullptr) {
        // A small bump says the row counted another fish.
        ui::Widget* row = part->widget();
        // A bump still running from the previous fish is stopped first, or two tweens would write
        // the same scale.
        tween::tweens().kill(row);
        tween::tweens()
            .value(1.15f, 1.0f, 0.25f, [row](float s) { row->rect.localScale = glm::vec3(s); })
            .setTarget(row);
      }
    return;
  }
  if (!window.infoBlockPrefab || window.infoBlocksParent == nullptr) return;
  // Rows already up push the new one down: with 2 shown and a blockSpacing of 40 it sits 80 units
  // below the prefab's position.
  const std::size_t shown = shown_.size();
  SceneObject& block = graph.instantiate(window.infoBlockPrefab, glm::vec3(0.0f),
                                         glm::quat(1.0f, 0.0f, 0.0f, 0.0f), window.infoBlocksParent);
  if (auto* part = block.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
    part->widget()->rect.anchoredPosition.y -= static_cast<float>(shown) * window.blockSpacing;
  CatchedInfoComponent* info = world.tryGet<CatchedInfoComponent>(block.entity());
  if (info == nullptr) return;
  info->timer = window.showTime;
  info->kind = fish.fishName;
  info->earned.clear();
  addEarned(*info, fish);
  // A fish without a picture leaves the prefab's sprite in place.
  if (info->picture != nullptr && !fish.picture.empty()) info->picture->sprite = fish.picture;
  if (info->nameOut != nullptr) info->nameOut->text = Translator::Translate(fish.fishName);
  draw(*info, countInHold);
  // Added last, once the timer and texts are set, because from here on InfoWindowSystem counts the
  // row down and may destroy it.
  world.add<InitializedMarker>(block.entity());
}

// Keeps one entry per currency: 5 and then 3 of the same type become a single 8, while a new type
// is appended.
void CatchInfoBoard::addEarned(CatchedInfoComponent& info, const FishComponent& fish) {
  for (const Cost& c : fish.cost) {
    auto same = std::find_if(info.earned.begin(), info.earned.end(),
                             [&c](const Cost& e) { return e.type == c.type; });
    if (same != info.earned.end())
      same->value += c.value;
    else
      info.earned.push_back(c);
  }
}

void CatchInfoBoard::draw(CatchedInfoComponent& info, int countInHold) {
  if (info.countOut != nullptr) info.countOut->text = fmt::format("x{}", countInHold);
  if (info.priceOut != nullptr) {
    std::string price;
    // The first amount starts with "+" and later ones with " +", so two currencies read like "+5
    // +2"; with nothing earned the text is empty.
    for (const Cost& c : info.earned) price += (price.empty() ? "+" : " +") + FloatExtension::FormatWhole(c.value);
    info.priceOut->text = price;
  }
}

}  // namespace dh::game
