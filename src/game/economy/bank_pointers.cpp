/*
 * Two systems turn the arrows in the world towards the base nearest to the boat and, once the bank
 * is full, towards the nearest bank. Each update reads the boat's position, picks the target
 * closest to it and hands both to pointArrow, which turns the arrow, shows or hides it and writes
 * the distance. When the boat or a target is missing, the arrows keep their last state.
 */
#include "game/economy/bank_pointers.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include "ecs/world.hpp"
#include "engine/core/number_text.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "game/base/base_component.hpp"
#include "game/base/base_provider.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/translator.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

namespace {

// The first of the nearest targets; false when the filter is empty.
template <class C>
bool nearest(ecs::World& w, const ecs::Filter& targets, const glm::vec3& from, glm::vec3& found) {
  bool any = false;
  float best = 0.0f;
  for (ecs::Entity e : targets) {
    const Transform* t = w.get<C>(e).transform;
    // Targets without a transform are passed over, so a filter that holds nothing else also gives
    // false and leaves `found` unset. On a tie the earlier one wins.
    if (t == nullptr) continue;
    const float d = glm::distance(from, t->position());
    if (!any || d < best) {
      best = d;
      found = t->position();
      any = true;
    }
  }
  return any;
}

// Looks at the first boat only. Null means that `out` was not written, so callers must test the
// result before using it.
const glm::vec3* boatPosition(ecs::World& w, const ecs::Filter& boats, glm::vec3& out) {
  const ecs::Entity e = boats.first();
  if (!e || w.get<BoatComponent>(e).transform == nullptr) return nullptr;
  out = w.get<BoatComponent>(e).transform->position();
  return &out;
}

}  // namespace

void pointArrow(GPSComponent& arrow, const glm::vec3& boat, const glm::vec3& target, float hideWithin) {
  if (arrow.transform != nullptr) {
    const glm::vec3 to = target - arrow.transform->position();
    // An arrow standing on its target has no direction, and normalizing a zero vector would give
    // NaN, so it keeps its old heading.
    if (glm::length(to) > 1e-5f) arrow.transform->setForward(glm::normalize(to));
  }
  // Rounded before the test, so hiding follows the number on the label: with a limit of 40, a
  // distance of 40.4 hides the arrow and 40.6 shows it as 41.
  const float d = roundHalfEven(glm::distance(boat, target));
  const float alpha = d <= hideWithin ? 0.0f : 1.0f;
  // Works only on a change, so the child's active state has to match the group's alpha from the
  // start.
  if (arrow.canvasGroup != nullptr && arrow.canvasGroup->alpha != alpha) {
    arrow.canvasGroup->alpha = alpha;
    // The pointer is a shape in the world, under the arrow: it follows the group.
    if (arrow.transform != nullptr && arrow.transform->childCount() > 0)
      arrow.transform->child(0)->object().setActive(alpha > 0.0f);
  }
  if (arrow.distance != nullptr) {
    std::string text = fmt::format("{}{}.", static_cast<long long>(d), Translator::Translate("m"));
    if (arrow.distance->text != text) arrow.distance->text = std::move(text);
  }
  // The label reads the same whichever way the arrow points.
  if (arrow.transform != nullptr)
    if (Transform* label = arrow.transform->find("Label"))
      label->setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void GPSBaseSystem::onAwake() {
  ecs::World& w = world();
  boats_ = w.filter().with<BoatComponent>().build();
  bases_ = w.filter().with<BaseComponent>().build();
  arrows_ = w.filter().with<GPSComponent, BaseMarker>().build();
}

void GPSBaseSystem::onUpdate(float) {
  ecs::World& w = world();
  glm::vec3 boat, base;
  if (boatPosition(w, boats_, boat) == nullptr || !nearest<BaseComponent>(w, bases_, boat, base)) return;
  for (ecs::Entity e : arrows_) pointArrow(w.get<GPSComponent>(e), boat, base, 40.0f);
}

void GPSBankSystem::onAwake() {
  ecs::World& w = world();
  boats_ = w.filter().with<BoatComponent>().build();
  banks_ = w.filter().with<BankComponent>().build();
  arrows_ = w.filter().with<GPSComponent, BankMarker>().build();
}

void GPSBankSystem::onUpdate(float) {
  ecs::World& w = world();
  // Looked up again on each update until the variable exists, then kept. A variable of another
  // type also gives null.
  if (reward_ == nullptr)
    reward_ = dynamic_cast<ecs::GlobalVariable<float>*>(w.globals().findByName("bank.reward"));
  // The capacity is read with level -1, which needs the saved levels, so the instance is checked
  // first.
  if (reward_ == nullptr || Variables::instance == nullptr) return;
  // Only a bank that is exactly full calls the boat; otherwise the arrow keeps its last state.
  if (reward_->value() != Balance::GetValue(buy_types::StatType::bankCapacity, -1)) return;
  glm::vec3 boat, bank;
  if (boatPosition(w, boats_, boat) == nullptr || !nearest<BankComponent>(w, banks_, boat, bank)) return;
  for (ecs::Entity e : arrows_) pointArrow(w.get<GPSComponent>(e), boat, bank, 20.0f);
}

}  // namespace dh::game
