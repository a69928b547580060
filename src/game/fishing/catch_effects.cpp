/*
 * Shows what a caught fish brought as a floating label that pops, drifts and fades. Each update
 * first turns events into running labels, then places the active ones, then returns the finished
 * ones to the pool. Markers carry the state: a label without ActiveMarker is free, and
 * FinishedMarker asks for its return. Tweens started on activation change the label's scale, drift
 * and alpha between updates, while the system turns that drift into a position.
 */
#include "game/fishing/catch_effects.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/fish/fish_canvas_component.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/translator.hpp"
#include "game/state/markers.hpp"
#include "game/analytics/ab_tests.hpp"

namespace dh::game {

namespace {
// The moving part: the first child's widget (labels are screen pieces; their transform only
// says where in the world they float).
ui::Widget* movingPart(const ExpEffectComponent& label) {
  // A label without a child has no moving part; callers then skip the widget work and still move
  // the root.
  if (label.transform == nullptr || label.transform->childCount() == 0) return nullptr;
  auto* part = label.transform->child(0)->object().part<WidgetPart>();
  return part != nullptr ? part->widget() : nullptr;
}

void setScale(ExpEffectComponent& label, float s) {
  if (label.transform != nullptr) label.transform->setLocalScale(glm::vec3(s));
  if (ui::Widget* w = movingPart(label)) w->rect.localScale = glm::vec3(s);
}

// The label's look at a point t (0..1) of its second: a pop to full size settling to 80 % (it stays
// readable without hiding the fish around it), a rise away from the boat, and a fade over the last
// 40 %.
constexpr float kRise = 9.0f;  // world units travelled from the fish over the second
// The pieces meet without a jump: 0.15 gives 1, 0.2 gives 0.9, and 0.25 gives 0.8, which then
// holds.
float popScale(float t) {
  if (t < 0.15f) return t / 0.15f;
  if (t < 0.25f) return 1.0f - 0.2f * (t - 0.15f) / 0.1f;
  return 0.8f;
}
float fadeAlpha(float t) {
  // Opaque up to 0.6, then falling evenly: 0.8 gives 0.5 and 1 gives 0.
  return t < 0.6f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.6f) / 0.4f);
}
}  // namespace

float gainedExp(const FishComponent& fish) {
  return std::nearbyint(fish.exp * BoatStats::GetExpKoef() * ABTestingSystem::GetBalanceExpKoef());
}

void FishExpEffectPosSetSysytem::onAwake() {
  ecs::World& w = world();
  activeExpEffects = w.filter().with<ExpEffectComponent, ActiveMarker>().without<FinishedMarker>().build();
  // A finished label still carries ActiveMarker until the end of onUpdate, so it can't be taken
  // before it has been reset.
  freeExpEffects = w.filter().with<ExpEffectComponent>().without<ActiveMarker>().build();
  finishedExpEffects = w.filter().with<ExpEffectComponent, FinishedMarker>().build();
  eventsFilter = w.filter().with<ExpEffectEventComponent>().build();
  fishCanvas_ = w.filter().with<FishCanvasComponent>().build();
  boats_ = w.filter().with<BoatComponent>().build();
}

void FishExpEffectPosSetSysytem::onUpdate(float) {
  ecs::World& w = world();
  for (ecs::Entity e : eventsFilter) {
    const ecs::Entity label = takeFreeLabel();
    // Without a free label or a usable prefab the event is passed over, and that catch simply
    // shows no label.
    if (!label) continue;
    activate(label, w.get<ExpEffectEventComponent>(e).fishData);
    w.commit();  // the label is taken before the next event looks for a free one
  }
  for (ecs::Entity e : activeExpEffects) {
    ExpEffectComponent& label = w.get<ExpEffectComponent>(e);
    // Labels float in the world's own canvas: the point 10 above the fish is where they show.
    if (label.transform != nullptr)
      label.transform->setPosition(label.posToFollow + glm::vec3(0.0f, 10.0f, 0.0f) + label.drift);
  }
  for (ecs::Entity e : finishedExpEffects) {
    ExpEffectComponent& label = w.get<ExpEffectComponent>(e);
    // Scale 0 is what hides a pooled label, since its object stays active.
    setScale(label, 0.0f);
    if (ui::Widget* part = movingPart(label)) part->rect.anchoredPosition = glm::vec2(0.0f);
    // Both markers must go: dropping ActiveMarker makes the label free again, and a FinishedMarker
    // left behind would have it reset during its next run.
    w.remove<FinishedMarker>(e);
    w.remove<ActiveMarker>(e);
  }
}

ecs::Entity FishExpEffectPosSetSysytem::takeFreeLabel() {
  // A copy is made only when the pool is empty, so the pool grows to the largest number of labels
  // shown at once.
  if (const ecs::Entity free = freeExpEffects.first()) return free;
  ecs::World& w = world();
  const ecs::Entity canvasEntity = fishCanvas_.first();
  if (!canvasEntity) return ecs::kNullEntity;
  const FishCanvasComponent& canvas = w.get<FishCanvasComponent>(canvasEntity);
  if (!canvas.expEffectPrefab || canvas.expEffectPrefab.root == nullptr) return ecs::kNullEntity;
  SceneGraph& graph = canvas.expEffectPrefab.root->graph();
  SceneObject& copy = graph.instantiate(canvas.expEffectPrefab, glm::vec3(0.0f),
                                        glm::quat(1.0f, 0.0f, 0.0f, 0.0f), canvas.transform);
  // The copy is usable only if its entity is alive and has the label component; otherwise the
  // caller gets a null entity.
  return w.isAlive(copy.entity()) && w.has<ExpEffectComponent>(copy.entity()) ? copy.entity()
                                                                              : ecs::kNullEntity;
}

void FishExpEffectPosSetSysytem::activate(ecs::Entity e, const FishComponent& fish) {
  ecs::World& w = world();
  if (!w.has<ActiveMarker>(e)) w.add<ActiveMarker>(e);
  ExpEffectComponent& label = w.get<ExpEffectComponent>(e);
  // Colour and alpha are set afresh on every run, because the last run faded them to 0. Yellow
  // marks double experience.
  if (label.image != nullptr)
    label.image->color =
        fish.doubleExp ? glm::vec4(0.7f, 0.7f, 0.0f, 1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 0.25f);
  label.posToFollow = fish.transform != nullptr ? fish.transform->position() : glm::vec3(0.0f);
  // Away from the boat on the sea's plane; straight "up" the screen (+z) when the fish is on the boat.
  label.away = glm::vec3(0.0f, 0.0f, 1.0f);
  if (const ecs::Entity boat = boats_.first())
    if (const Transform* b = w.get<BoatComponent>(boat).transform) {
      glm::vec3 d = label.posToFollow - b->position();
      d.y = 0.0f;
      // The added 0.5 bends the direction toward +z: a fish due +x of the boat gives about (0.89,
      // 0, 0.45). The sum is at least 0.5 long, so it can be normalized even for a fish due -z.
      if (glm::length(d) > 0.01f) label.away = glm::normalize(glm::normalize(d) + glm::vec3(0.0f, 0.0f, 0.5f));
    }
  label.drift = glm::vec3(0.0f);
  if (label.transform != nullptr)
    label.transform->setPosition(label.posToFollow + glm::vec3(0.0f, 10.0f, 0.0f));
  if (label.expCount != nullptr) {
    label.expCount->text = "+" + FloatExtension::Format(gainedExp(fish)) + " " + Translator::Translate("exp");
    label.expCount->color.a = 1.0f;
  }
  // Pooled labels keep this line from their first run, so later runs only change its text.
  if (label.coinCount == nullptr)
    if (ui::Widget* part = movingPart(label)) {
      // Once per label: a gold line over the experience line, the label's height and width.
      ui::Widget& coins = part->addChild("Coins");
      // Anchored to the part's top edge with its pivot at the bottom, the line sits just above it;
      // a width delta of 0 keeps the parent's width.
      coins.rect.anchorMin = glm::vec2(0.0f, 1.0f);
      coins.rect.anchorMax = glm::vec2(1.0f, 1.0f);
      coins.rect.pivot = glm::vec2(0.5f, 0.0f);
      coins.rect.sizeDelta = glm::vec2(0.0f, part->rect.sizeDelta.y > 0.0f ? part->rect.sizeDelta.y : 24.0f);
      label.coinCount = &coins.addText();
      label.coinCount->fontSize = label.expCount != nullptr ? label.expCount->fontSize : 14.0f;
      label.coinCount->color = glm::vec4(1.0f, 0.84f, 0.25f, 1.0f);
    }
  if (label.coinCount != nullptr) {
    float money = 0.0f;
    // A fish may have several Money entries; they are added up, and other currencies are left out.
    // A total of 0 leaves the line empty.
    for (const Cost& c : fish.cost)
      if (c.type == Currency::Type::Money) money += c.value;
    label.coinCount->text = money > 0.0f ? "+" + FloatExtension::FormatWhole(money) : std::string();
    label.coinCount->color.a = 1.0f;
  }
  // Taken before the fade starts, so that the background fades from its own alpha: 0.25 is 0.125
  // at t = 0.8.
  const float imageAlpha = label.image != nullptr ? label.image->color.a : 1.0f;

  auto& tw = tween::tweens();
  if (ui::Widget* part = movingPart(label)) {
    part->rect.anchoredPosition = glm::vec2(0.0f);
    tw.value(0.0f, 10.0f, 1.0f, [part](float y) { part->rect.anchoredPosition.y = y; }).setTarget(part);
  }
  ecs::World* world = &w;
  // The callbacks keep the world and the entity and look the component up at every step, as a
  // reference to it could go stale within the second. Linear easing makes t the plain fraction of
  // that second, which popScale and fadeAlpha count on; at t = 0.5 the drift is 4.5 units.
  tw.value(0.0f, 1.0f, 1.0f,
           [world, e, imageAlpha](float t) {
             if (!world->isAlive(e)) return;
             auto* c = world->tryGet<ExpEffectComponent>(e);
             if (c == nullptr) return;
             setScale(*c, popScale(t));
             c->drift = c->away * (kRise * t);
             if (c->expCount != nullptr) c->expCount->color.a = fadeAlpha(t);
             if (c->coinCount != nullptr) c->coinCount->color.a = fadeAlpha(t);
             if (c->image != nullptr) c->image->color.a = imageAlpha * fadeAlpha(t);
           })
      .setTarget(label.transform)
      .setEase(tween::Ease::Linear)
      .onComplete([world, e] {
        // Only marks the end; the reset itself waits for the system's next pass over finished
        // labels.
        if (world->isAlive(e) && !world->has<FinishedMarker>(e)) world->add<FinishedMarker>(e);
      });
}

void registerCatchEffectTypes(SceneTypes& types) {
  types.provider<FishCatchedEffectProvider>("FishCatchedEffectProvider")
      .field("transform", &ExpEffectComponent::transform)
      .field("image", &ExpEffectComponent::image)
      .field("posToFollow", &ExpEffectComponent::posToFollow)
      .field("expCount", &ExpEffectComponent::expCount)
      .validate([](ExpEffectComponent& c, SceneObject& self) {
        // A label saved without a transform uses its own object's.
        if (c.transform == nullptr) c.transform = &self.transform();
      });
  ecs::SystemRegistry::add<FishExpEffectPosSetSysytem>("FishExpEffectPosSetSysytem");
}

}  // namespace dh::game
