/*
 * Runs the boat's catching on entity markers, one frame at a time. onUpdate marks fish by range,
 * sorts the marked ones and passes them to hookAndWearDown, which assigns rods, takes health and
 * keeps the bar current; fish at zero health then go to book, and those marked for release to
 * StopCatchingFish. Marker changes are committed between these steps because the next step reads
 * filters built on them. Rods and bars are shared pools: ActiveMarker shows that a rod is in use
 * and InitializedMarker that a bar is taken, and both are given back when a fish is caught or let
 * go.
 */
#include "game/fishing/fishing_system.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/boat/hud_components.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/balance.hpp"
#include "game/collections/collection_components.hpp"
#include "game/fish/fish_canvas_component.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_spawn_system.hpp"
#include "game/fishing/catch_effects.hpp"
#include "game/fishing/entity_ref.hpp"
#include "game/fishing/fishing_rod_component.hpp"
#include "game/fishing/health_bar_component.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/haptics_event.hpp"
#include "game/framework/shown.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

namespace {
constexpr glm::vec3 up5{0.0f, 5.0f, 0.0f};

// The range measure: horizontal distance, a fish under the surface counting up to 4 units nearer.
float rangeDistance(glm::vec3 boat, glm::vec3 fish) {
  const float dx = boat.x - fish.x, dz = boat.z - fish.z;
  // A fish 10 units away counts as 7 when 3 deep and as 6 when 6 deep. Above the surface the term
  // turns negative and the fish counts as farther: at y = 1 it is 11.
  return std::sqrt(dx * dx + dz * dz) - std::min(4.0f, -fish.y);
}

// The bar's visible parts: the slider's children and the slider's own track and fill, which the
// screen draws from the slider widget itself. A bar over a fish shows no drag handle.
void showBarParts(HealthBarComponent& bar, bool visible) {
  if (bar.ring != nullptr && bar.ring->owner != nullptr) {
    bar.ring->owner->setActive(visible);
    // The ring's parent is switched along with it, unless that parent has no parent itself: a root
    // widget is left alone, since hiding it would hide all it holds.
    if (ui::Widget* track = bar.ring->owner->parent(); track != nullptr && track->parent() != nullptr)
      track->setActive(visible);
  }
  if (bar.slider == nullptr || bar.slider->owner == nullptr) return;
  bar.slider->interactable = false;
  ui::Widget& w = *bar.slider->owner;
  w.setActive(visible);
  for (std::size_t i = 0; i < w.childCount(); ++i) w.child(i).setActive(visible);
}

void setVisible(Transform* t, bool visible) {
  if (t != nullptr && t->object().activeSelf() != visible) t->object().setActive(visible);
}

// The fish's reward in the bar's slots, rewritten only where an amount differs from the one shown:
// the value of a fish in play changes while it is caught (a fridge level bought meanwhile).
void drawReward(HealthBarComponent& bar, const FishComponent& fish) {
  // Slots beyond the fish's costs are hidden: with two costs and three slots, the third gets type
  // -1. The shown values and the images share the index of PricesText, so they need at least as
  // many entries.
  const std::size_t slots = std::min<std::size_t>(fish.cost.size(), bar.PricesText.size());
  for (std::size_t i = 0; i < bar.PricesText.size(); ++i) {
    const bool used = i < slots;
    const float amount = used ? fish.cost[i].value : 0.0f;
    const int type = used ? static_cast<int>(fish.cost[i].type) : -1;
    if (bar.shownCost[i] == amount && bar.shownType[i] == type) continue;
    bar.shownCost[i] = amount;
    bar.shownType[i] = type;
    if (ui::Text* text = bar.PricesText[i]; text != nullptr) {
      if (used) text->text = FloatExtension::Format(amount);
      if (text->owner != nullptr) text->owner->setActive(used);
    }
    if (ui::Image* image = bar.Images[i]; image != nullptr) {
      if (used) image->sprite = fmt::format("currency_{}", type);
      if (image->owner != nullptr) image->owner->setActive(used);
    }
  }
}
}  // namespace

void FishingSystem::onAwake() {
  ecs::World& w = world();
  SortedFish.clear();
  SortedFish.reserve(64);
  boatFilter = w.filter().with<BoatComponent, InitializedMarker, ActiveMarker>().build();
  // Idle rods: placed in the ring by the rod system and not in use by a fish. hookAndWearDown
  // draws from here.
  rodFilter = w.filter().with<FishingRodComponent, InitializedMarker>().without<ActiveMarker>().build();
  fishAllFilter = w.filter()
                      .with<FishComponent, InitializedMarker, CloseMarker, ActiveMarker>()
                      .without<TargetMarker>()
                      .build();
  fishCatchingFilter =
      w.filter()
          .with<FishComponent, InitializedMarker, CloseMarker, ActiveMarker, CatchingMarker>()
          .without<TargetMarker, StopCatchingMarker>()
          .build();
  fishStopCatchingFilter =
      w.filter()
          .with<FishComponent, InitializedMarker, CloseMarker, ActiveMarker, StopCatchingMarker>()
          .without<TargetMarker>()
          .build();
  healthBars_ = w.filter().with<HealthBarComponent>().build();
  freeHealthBars_ = w.filter().with<HealthBarComponent>().without<InitializedMarker>().build();
  fishCanvas_ = w.filter().with<FishCanvasComponent>().build();
  cargoBars_ = w.filter().with<CargoBarComponent>().build();
  collections_ = w.filter().with<DDECollections, CollectionsComponent>().build();
  catchInfo_.build(w);
  expEvents_ = w.filter().with<ExpEffectEventComponent>().build();
  // book uses the experience variable without a null check, so the start fails here rather than at
  // the first catch.
  if (Variables::instance == nullptr || Variables::instance->boatCurrentExp == nullptr)
    throw std::logic_error("the catching starts before the shared variables exist");
  boatCurrentExp = Variables::instance->boatCurrentExp;
  // Without a level variable for this stat the pointer stays null, and hookAndWearDown then
  // reckons with level 0.
  if (IntVariable* const* level =
          Variables::instance->statCurrentLevel.find(buy_types::StatType::teamBuilding))
    boatTeamBuilding = *level;
  boatCurrentCargo = &requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
  boatCurrentHealth = &requiredGlobal<FloatVariable>(w, "boatCurrentHealth");
  vibro = optionalGlobal<FlagVariable>(w, "vibro");
  hapticsEvent = optionalGlobal<HapticsEvent>(w, "hapticsEvent");
  fishBigBoost2 = optionalGlobal<FlagVariable>(w, "fishBigBoost2");
  startTime = static_cast<float>(time().time);
  losLayers = physics::LayerMask{1u} << 10;  // "Walls"

  // A hold left full by the last run shows its barrels and packs the rods away.
  if (const ecs::Entity b = w.filter().with<BoatComponent>().build().first()) {
    BoatComponent& boat = w.get<BoatComponent>(b);
    // Zero scale is the sign of hidden barrels. book makes the same test, so barrels already out
    // are not grown a second time.
    if (boat.barrels != nullptr && !(boat.cargo > boatCurrentCargo->value()) &&
        boat.barrels->localScale() == glm::vec3(0.0f)) {
      Transform* barrels = boat.barrels;
      tween::tweens()
          .value(0.0f, 1.0f, 1.0f, [barrels](float s) { barrels->setLocalScale(glm::vec3(s)); })
          .setTarget(barrels);
      setVisible(boat.radiusUi, false);
      setVisible(boat.rodParent, false);
    }
  }
}

void FishingSystem::onUpdate(float deltaTime) {
  ecs::World& w = world();
  // Last frame's label requests have been seen by the label system: they go before this frame's.
  if (!expEvents_.empty()) {
    for (ecs::Entity e : expEvents_) w.destroy(e);
    w.commit();
  }

  if (boatFilter.empty()) {
    // With no boat ready and active, the fish being caught are marked for release here and let go
    // by the last loop of this method.
    for (ecs::Entity e : fishAllFilter)
      if (w.has<CatchingMarker>(e) && !w.has<StopCatchingMarker>(e)) w.add<StopCatchingMarker>(e);
    w.commit();
  } else {
    const ecs::Entity boatEntity = boatFilter.first();
    BoatComponent& boat = w.get<BoatComponent>(boatEntity);
    if (boat.transform == nullptr) return;
    const glm::vec3 boatPos = boat.transform->position();
    const ecs::Entity cargoBar = cargoBars_.first();

    bool anyInRange = false;
    for (ecs::Entity e : fishAllFilter) {
      const FishComponent& fish = w.get<FishComponent>(e);
      if (fish.transform == nullptr) continue;
      if (rangeDistance(boatPos, fish.transform->position()) <= boat.radius) {
        anyInRange = true;
        if (!w.has<CatchingMarker>(e)) w.add<CatchingMarker>(e);
      } else if (w.has<CatchingMarker>(e) && !w.has<StopCatchingMarker>(e)) {
        w.add<StopCatchingMarker>(e);
      }
    }
    // The cooldown of the full-hold warning runs down only while no fish is in range, so a full
    // boat that stays among fish is not warned over and over.
    if (!anyInRange && cargoBar) w.get<CargoBarComponent>(cargoBar).cdTimer -= deltaTime;
    // Committed before fishCatchingFilter is read, so that the list below follows this frame's
    // markers.
    w.commit();

    SortedFish.clear();
    for (ecs::Entity e : fishCatchingFilter) SortedFish.push_back(e);
    // Higher priority comes first, and among equals the nearer fish, by plain distance rather than
    // the range measure. The order decides who is served when idle rods or free bars run short; a
    // rod already on another fish is not taken from it.
    std::sort(SortedFish.begin(), SortedFish.end(), [&](ecs::Entity a, ecs::Entity b) {
      const FishComponent& fa = w.get<FishComponent>(a);
      const FishComponent& fb = w.get<FishComponent>(b);
      if (fa.priority != fb.priority) return fa.priority > fb.priority;
      const float da = fa.transform != nullptr ? glm::distance(fa.transform->position(), boatPos) : 0.0f;
      const float db = fb.transform != nullptr ? glm::distance(fb.transform->position(), boatPos) : 0.0f;
      return da < db;
    });

    // A false result ends the whole update, so booking and releasing wait for a later frame as
    // well.
    for (ecs::Entity e : SortedFish)
      if (!hookAndWearDown(e, boat, boatPos, deltaTime)) return;

    // Booking is a pass of its own, after the wear-down, so a catch changes the hold and frees its
    // rods only once the listed fish have all had their turn.
    for (ecs::Entity e : SortedFish) {
      if (!w.has<ActiveMarker>(e)) continue;
      FishComponent& fish = w.get<FishComponent>(e);
      if (fish.currentHealth > 0.0f) {
        // The rods let go of a fish that has left the fishing radius; it keeps them listed and
        // the hooking casts them again while it is back in range.
        if (fish.transform != nullptr && rangeDistance(boatPos, fish.transform->position()) > boat.radius) {
          for (EntityRef ref : fish.targetedRods) {
            const ecs::Entity rod = fromRef(ref);
            if (!w.isAlive(rod)) continue;
            w.remove<ActiveMarker>(rod);
            w.get<FishingRodComponent>(rod)._bStickManState = true;
          }
          log::debug("out of distance");
        }
        continue;
      }
      book(e, fish, boat);
    }
    w.commit();
    // Hides the radius once no fish is left in the catching; hookAndWearDown shows it again when
    // it next works on one.
    if (fishCatchingFilter.empty()) setVisible(boat.radiusUi, false);
  }

  // Runs with or without a boat. It follows the commit, so a fish marked above for leaving the
  // radius or for a full hold is let go in the same frame.
  for (ecs::Entity e : fishStopCatchingFilter) StopCatchingFish(e);
  w.commit();
}

// One frame of catching for one fish. A true result also covers a fish that is passed over: behind
// a wall, without a rod to be had, or already at zero health, it keeps its markers, rods and
// health as they are.
bool FishingSystem::hookAndWearDown(ecs::Entity e, BoatComponent& boat, glm::vec3 boatPos, float deltaTime) {
  ecs::World& w = world();
  FishComponent& fish = w.get<FishComponent>(e);
  if (fish.transform == nullptr) return true;
  const glm::vec3 fishPos = fish.transform->position();
  SceneGraph& graph = boat.transform->object().graph();
  // The line runs 5 units above both boat and fish, so an obstacle on the checked layer blocks the
  // catch only if it reaches that height between them.
  if (const ScenePhysics* physics = graph.physics())
    if (physics->lineCast(boatPos + up5, fishPos + up5, losLayers)) return true;

  // The fish must fit whole: with 8 of 10 used, size 2 still goes in, while size 3 makes 11 and is
  // refused. A refused fish that stays in range is marked again next frame and comes back here, so
  // the warning needs its own cooldown.
  if (boatCurrentCargo->value() + static_cast<float>(fish.size) > boat.cargo) {
    w.add<StopCatchingMarker>(e);
    cargoFullWarning(boat);
    return true;
  }
  if (fish.targetedRods.empty() && rodFilter.empty()) return true;
  // A fish can arrive here at zero when the frame that wore it down ended early for lack of a bar.
  // It takes no more damage and waits for book.
  if (fish.currentHealth <= 0.0f) return true;

  // Holds the highest priority worked on since the last catch, as book sets it back to 0.
  boat.currentMaxPriority = std::max(boat.currentMaxPriority, fish.priority);
  setVisible(boat.radiusUi, true);

  const int level = boatTeamBuilding != nullptr ? boatTeamBuilding->value() : 0;
  // The fraction is dropped, so a balance value of 2.9 allows two rods on a fish.
  const auto limit =
      static_cast<std::size_t>(std::trunc(Balance::GetValue(buy_types::StatType::teamBuilding, level)));
  // At most one rod is added per call, so a fish allowed three gets them over three frames or
  // more. The commit takes the rod out of rodFilter before the next fish looks there; without it
  // two fish could be given the same rod.
  if (const ecs::Entity rod = rodFilter.first(); rod && fish.targetedRods.size() < limit) {
    const EntityRef ref = toRef(rod);
    if (std::find(fish.targetedRods.begin(), fish.targetedRods.end(), ref) == fish.targetedRods.end()) {
      fish.targetedRods.push_back(ref);
      w.add<ActiveMarker>(rod);
      w.commit();
    }
  }

  int rods = 0;
  // Taken before this frame's damage, so the rods are cast with the health the fish had at the
  // start of the call.
  const float healthRatio = fish.health > 0.0f ? fish.currentHealth / fish.health : 0.0f;
  for (EntityRef ref : fish.targetedRods) {
    const ecs::Entity rodEntity = fromRef(ref);
    // A destroyed rod may still be listed; it is skipped and adds no power.
    if (!w.isAlive(rodEntity)) continue;
    ++rods;
    FishingRodComponent& rod = w.get<FishingRodComponent>(rodEntity);
    // A rod taken straight after a catch may still be reeling in, which has to stop before it is
    // cast again.
    rod._bStickManState = false;
    const glm::vec3 rodPos = rod.transform != nullptr ? rod.transform->position() : boatPos;
    rod.TryCatchFish(rodPos, fishPos, 0.5f, healthRatio);
  }

  // Damage per second grows with the rods but is capped so that the fish lasts its shortest time.
  // Three rods at power 10 give 30; with 100 health and a minimum of 5 seconds the cap is 20, so
  // the catch takes 5 seconds. With no minimum set, the cap is the full health per second, which
  // makes one second the shortest catch.
  float power = boat.power * static_cast<float>(rods);
  if (fish.season == FishSeason::winter) power *= 1.0f + attributeValue(AttributeId::iceFishingPower) * 0.01f;
  const float cap = fish.minTimeCatching > 0.0f ? fish.health / fish.minTimeCatching : fish.health;
  fish.currentHealth -= std::min(power, cap) * deltaTime;

  const ecs::Entity canvasEntity = fishCanvas_.first();
  // Bars are made on demand, one per call, until there are as many as crew members. A new one
  // starts hidden and is shown once a fish takes it.
  if (healthBars_.size() < static_cast<std::size_t>(std::max(boat.crewSize, 0)) && canvasEntity) {
    const FishCanvasComponent& canvas = w.get<FishCanvasComponent>(canvasEntity);
    if (canvas.healthBarPrefab) {
      SceneObject& copy = graph.instantiate(canvas.healthBarPrefab, glm::vec3(0.0f),
                                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f), canvas.transform);
      if (auto* bar = w.tryGet<HealthBarComponent>(copy.entity())) showBarParts(*bar, false);
    }
  }

  ecs::Entity barEntity = fromRef(fish.healthBarEntity);
  // The fish keeps its bar from frame to frame and looks for a free one only when it has none or
  // its bar is gone. When none is free the call ends with false, after this frame's damage has
  // been taken.
  if (!w.isAlive(barEntity) || !w.has<HealthBarComponent>(barEntity)) {
    barEntity = freeHealthBars_.first();
    if (!barEntity || !w.isAlive(barEntity)) return false;
    HealthBarComponent& bar = w.get<HealthBarComponent>(barEntity);
    fish.healthBarEntity = toRef(barEntity);
    if (bar.slider != nullptr) {
      bar.slider->setRange(0.0f, fish.health);
      bar.slider->setValue(fish.health);
    }
    // No real percentage is -1, so the text is written on the first draw even if the new fish
    // starts at the number the last one ended on.
    bar.shownPercent = -1;
    // A bar taken over from another fish draws this one's reward whole.
    bar.shownType.fill(-2);
    w.add<InitializedMarker>(barEntity);
    w.commit();
  }
  HealthBarComponent& bar = w.get<HealthBarComponent>(barEntity);
  if (bar.root != nullptr) bar.root->setPosition(fishPos + glm::vec3(0.0f, bar.height, 0.0f));
  showBarParts(bar, true);
  drawReward(bar, fish);
  if (bar.slider != nullptr) bar.slider->setValue(fish.currentHealth);
  if (bar.ring != nullptr) bar.ring->setFillAmount(fish.health > 0.0f ? fish.currentHealth / fish.health : 0.0f);
  // Rounded towards zero: 50 of 80 health is 62.5 and shows as 62%. The text is rebuilt only when
  // this whole number changes.
  const int percent = fish.health > 0.0f ? static_cast<int>(fish.currentHealth / (fish.health * 0.01f)) : 0;
  if (bar.percent != nullptr && percent != bar.shownPercent) {
    bar.shownPercent = percent;
    bar.percent->text = fmt::format("{}%", percent);
  }
  return true;
}

// Called for every fish refused by a full hold, often several times a frame, so two gates hold it
// back: ActiveMarker on the cargo bar for the second the outline is shown, and cdTimer after that.
// Without a cargo bar there is no warning at all.
void FishingSystem::cargoFullWarning(BoatComponent& boat) {
  ecs::World& w = world();
  const ecs::Entity barEntity = cargoBars_.first();
  if (!barEntity) return;
  CargoBarComponent& bar = w.get<CargoBarComponent>(barEntity);
  if (bar.cdTimer > 0.0f || w.has<ActiveMarker>(barEntity)) return;
  if (boat.noSpaceEffect == nullptr || boat.noSpaceEffect->particleCount() == 0) {
    BoatComponent* b = &boat;
    // Warnings still pending push this one back by a second apiece: with none it is due at once,
    // with one after 1 second. The count is raised below, after the delay has been read, and
    // lowered one second after the particle is emitted.
    tween::tweens().delayedCall(static_cast<float>(boat.currentEffectCount), [b] {
      if (b->noSpaceEffect != nullptr) b->noSpaceEffect->emit(1);
      tween::tweens().delayedCall(1.0f, [b] { --b->currentEffectCount; });
    });
    // The vibration system ran earlier in this frame: it plays the warning in the next one.
    if (flagOn(vibro) && hapticsEvent != nullptr) hapticsEvent->nextFrame(HapticTypes::Warning);
    if (boat.noSpaceSound != nullptr) boat.noSpaceSound->play();
    ++boat.currentEffectCount;
  }
  w.add<ActiveMarker>(barEntity);
  bar.cdTimer = bar.cdTime;
  setShown(bar.outline, true);
  ecs::World* world = &w;
  SceneObject* outline = bar.outline;
  // The cargo bar may be destroyed within this second, hence the check before its marker is
  // removed.
  tween::tweens().delayedCall(1.0f, [world, barEntity, outline] {
    if (world->isAlive(barEntity)) world->remove<ActiveMarker>(barEntity);
    setShown(outline, false);
  });
}

// Turns a fish at zero health into a catch. The order matters: doubling and bonuses change the
// fish's cost and experience first, because the hold, the currencies and the experience gain that
// follow all work from the changed fish.
void FishingSystem::book(ecs::Entity e, FishComponent& fish, BoatComponent& boat) {
  ecs::World& w = world();
  if (fish.deathVFX != nullptr) fish.deathVFX->play();
  boat.currentMaxPriority = 0.0f;
  if (boat.getFishSound != nullptr) boat.getFishSound->play();
  fish.ChangeModelColor(fish.FishDeadColor);
  // The rods are idle again at once, so another fish can take them while their lines are still
  // coming in.
  for (EntityRef ref : fish.targetedRods) {
    const ecs::Entity rod = fromRef(ref);
    if (!w.isAlive(rod)) continue;
    w.remove<ActiveMarker>(rod);
    w.get<FishingRodComponent>(rod)._bStickManState = true;
  }
  // The medal value is a chance in percent: at 25 about one catch in four is doubled. The
  // collection bonus below multiplies the result, so a cost of 10 that is doubled and then gets
  // 50% ends at 30.
  if (Random::shared().range(0.0f, 100.0f) < medalValue(MedalSlot::medalCriticalResource))
    for (Cost& c : fish.cost) c.value *= 2.0f;
  if (Random::shared().range(0.0f, 100.0f) < medalValue(MedalSlot::medalCriticalExp)) {
    fish.doubleExp = true;
    fish.exp *= 2.0f;
  }
  // The collection levels taken on the fish's page make it worth more, in the hold as in the wallet.
  if (const float bonus = collectionValueBonus(w, collections_.first(), fish.fishName); bonus > 0.0f)
    for (Cost& c : fish.cost) c.value *= 1.0f + bonus / 100.0f;
  // Counts fish of the same name in the hold. This one is pushed before the count, so the first of
  // its kind gives 1, the same as when there is no hold list.
  int sameInHold = 1;
  if (Variables::instance != nullptr && Variables::instance->catchedFish != nullptr) {
    FishListVariable& cargo = *Variables::instance->catchedFish;
    cargo.mutableValue().push_back(fish);
    cargo.publish();
    sameInHold =
        static_cast<int>(std::count_if(cargo.value().begin(), cargo.value().end(),
                                       [&](const FishComponent& f) { return f.fishName == fish.fishName; }));
  }
  Currency::onBoatCurrencies().add(std::span<const Cost>(fish.cost));
  boatCurrentCargo->setValue(boatCurrentCargo->value() + static_cast<float>(fish.size));
  boatCurrentExp->setValue(boatCurrentExp->value() + gainedExp(fish));
  if (flagOn(fishBigBoost2) && boatCurrentHealth->value() < boat.health)
    boatCurrentHealth->setValue(boatCurrentHealth->value() + 1.0f);
  // Without ActiveMarker the fish drops out of the range check and the catching filters at the
  // commit that follows the booking loop.
  w.remove<ActiveMarker>(e);
  lowerSpawnerCount(w, fish);
  releaseBar(fish);
  if (boat.transform != nullptr) catchInfo_.show(w, boat.transform->object().graph(), fish, sameInHold);
  // The player's catch counts for the fish collections.
  if (fish.addInCollection && !collections_.empty())
    w.add<CollectionCatchComponent>(w.create(), CollectionCatchComponent{fish.fishName, fish.cost, true});
  // One floating experience label over the fish, shown by the label system later this frame.
  const ecs::Entity event = w.create();
  // The event lives until the next onUpdate, which destroys it first thing, so a system that shows
  // the label has to read it before then.
  w.add<ExpEffectEventComponent>(event, ExpEffectEventComponent{fish});
  if (fish.catchedEffect && fish.transform != nullptr) {
    SceneGraph& graph = fish.transform->object().graph();
    SceneObject& effect =
        graph.instantiate(fish.catchedEffect, fish.transform->position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const ObjectId id = effect.id();
    SceneGraph* g = &graph;
    // The effect is kept by id and looked up again after 2 seconds, since it may have been
    // destroyed in the meantime; then nothing is done.
    tween::tweens().delayedCall(2.0f, [g, id] {
      if (SceneObject* o = g->get(id)) g->destroy(*o);
    });
  }
  // Only the catch that fills the hold brings the barrels out. A hold with room left that merely
  // refuses a large fish does not get here.
  if (boat.barrels != nullptr && boat.barrels->localScale() == glm::vec3(0.0f) &&
      boatCurrentCargo->value() >= boat.cargo) {
    Transform* barrels = boat.barrels;
    tween::tweens()
        .value(0.0f, 1.0f, 1.0f, [barrels](float s) { barrels->setLocalScale(glm::vec3(s)); })
        .setTarget(barrels);
    setVisible(boat.radiusUi, false);
  }
}

// Gives the bar back: without InitializedMarker it counts as free for the next fish. The fish's
// reference is cleared even if the bar is gone, so a later catch looks for a new one.
void FishingSystem::releaseBar(FishComponent& fish) {
  ecs::World& w = world();
  const ecs::Entity barEntity = fromRef(fish.healthBarEntity);
  if (w.isAlive(barEntity))
    if (HealthBarComponent* bar = w.tryGet<HealthBarComponent>(barEntity)) {
      showBarParts(*bar, false);
      w.remove<InitializedMarker>(barEntity);
    }
  fish.healthBarEntity = {};
}

// Undoes a catch in progress. Health goes back to full, so a fish that returns to the radius has
// to be worn down from the start.
void FishingSystem::StopCatchingFish(ecs::Entity e) {
  ecs::World& w = world();
  FishComponent& fish = w.get<FishComponent>(e);
  fish.ChangeModelColor(fish.FishAliveColor);
  fish.currentHealth = fish.health;
  for (EntityRef ref : fish.targetedRods) {
    const ecs::Entity rodEntity = fromRef(ref);
    if (!w.isAlive(rodEntity)) continue;
    w.remove<ActiveMarker>(rodEntity);
    w.get<FishingRodComponent>(rodEntity).DisableHand();
  }
  // hookAndWearDown casts the rods on this list, and the ones just freed may soon serve another
  // fish, so none may stay listed.
  fish.targetedRods.clear();
  releaseBar(fish);
  w.remove<CatchingMarker>(e);
  // A StopCatchingMarker left in place would keep the fish out of fishCatchingFilter and have it
  // released again every frame, even back in range.
  w.remove<StopCatchingMarker>(e);
}

}  // namespace dh::game
