/*
 * Runs the scene side of the home base and of the starting gate. While the player stays in the
 * base trigger with cargo, BaseProvider plays the selling effects and publishes the sell signal;
 * SellSystem then moves the money and empties the hold, which stops further sales. Leaving the
 * trigger puts a timer component on the boat. FillCargoToContin watches the same kind of cargo
 * variable and opens its gate once, remembering that under the "StartWall" key.
 */
#include "game/base/base_provider.hpp"

#include <algorithm>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/boat_component.hpp"
#include "game/collections/collection_components.hpp"
#include "game/boat/steering_components.hpp"
#include "game/economy/balance.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

const int BaseProvider::GiveMoney = Animator::stringToHash("GiveMoney");
const int FillCargoToContin::Open = Animator::stringToHash("Open");

namespace {
bool isPlayer(const SceneObject& other) { return other.tag == "Player"; }

// Walks the wall's whole subtree, so colliders and visuals on nested children are handled too.
// Colliders go off at once, while each visual keeps its colour and fades its alpha to 0 over three
// seconds.
void openWall(SceneObject& wall) {
  for (const auto& part : wall.parts()) {
    if (auto* collider = dynamic_cast<Collider*>(part.get())) collider->enabled = false;
    if (auto* visual = dynamic_cast<Visual*>(part.get()))
      tween::tweens().value(visual->color.a, 0.0f, 3.0f, [visual](float a) { visual->color.a = a; }).setTarget(visual);
  }
  for (Transform* child : wall.transform().children()) openWall(child->object());
}

// Turns the on-board amount of a currency into a particle count, cut to a whole number between 0
// and 30: 12.7 gives 12, 250 gives 30, and a currency not in the wallet gives 0.
int burst(Currency::Type type) {
  const CurrencyDictionary& wallet = Currency::onBoatCurrencies().value();
  const CurrencyData* data = wallet.find(type);
  return data != nullptr ? static_cast<int>(std::clamp(data->value, 0.0f, 30.0f)) : 0;
}
}  // namespace

void BaseProvider::start() {
  if (fishSmallBoost1 != nullptr)
    boostSubscription_.subscription = fishSmallBoost1->subscribe([this](std::span<const bool>) { resize(); });
  // The subscription reports changes, so the size for the current boost state is set once here.
  resize();
}

// Scales from the scene's normal sizes, not from the present ones, so repeated calls do not build
// up: a normal radius of 10 with a factor of 1.5 gives 15 each time, and 10 again when the boost
// ends. Without a world the provider's own factor is used.
void BaseProvider::resize() {
  BaseComponent& base = live();
  float f = 1.0f;
  if (fishSmallBoost1 != nullptr && fishSmallBoost1->value()) {
    ecs::World* w = world();
    f = w != nullptr ? collectionBaseSizeFactor(*w, boostedSizeFactor) : boostedSizeFactor;
  }
  if (trigger != nullptr) trigger->radius = f * base.normalTriggerSize;
  if (canvas != nullptr) canvas->setLocalScale(glm::vec3(f * base.normalCanvasSize));
}

void BaseProvider::onTriggerStay(SceneObject& other) {
  // The trigger reports a stay repeatedly; the cargo check ends the selling once SellSystem has
  // set the hold to zero.
  if (!isPlayer(other) || currentCargo == nullptr || currentCargo->value() <= 0.0f) return;
  BaseComponent& base = live();
  if (base.animator != nullptr) base.animator->setTrigger(GiveMoney);
  if (Variables::instance != nullptr && Variables::instance->catchedFish != nullptr)
    Variables::instance->catchedFish->setValue({});
  // Both burst counts must be read before the signal is published, because SellSystem resets the
  // on-board wallet they are taken from.
  if (base.coins != nullptr) {
    base.coins->firstBurstCount = burst(Currency::Type::Money);
    base.coins->play();
  }
  if (base.fertilizer != nullptr) {
    base.fertilizer->firstBurstCount = burst(Currency::Type::Fertilizer);
    base.fertilizer->play();
  }
  if (sellSound != nullptr) sellSound->play();
  if (sell != nullptr) sell->publish();
}

void BaseProvider::onTriggerExit(SceneObject& other) {
  if (!isPlayer(other)) return;
  ecs::World* w = world();
  const ecs::Entity boat = other.entity();
  if (w == nullptr || !w->isAlive(boat) || !w->has<BoatComponent>(boat)) return;
  // A boat that already has the timer keeps it as it is; leaving again does not restart it.
  if (!w->has<LeaveBaseComponent>(boat)) w->add<LeaveBaseComponent>(boat, {2.0f, 2.0f});
}

void FillCargoToContin::start() {
  // Checked before currentCargo, so a gate opened in an earlier session opens again even when no
  // cargo variable is set, and no subscription is made.
  if (saved::readInt("StartWall", 0, 0, 1) == 1) {
    SetGateState(true);
    return;
  }
  if (currentCargo == nullptr) return;
  disposable_.subscription = currentCargo->subscribe([this](std::span<const float> values) {
    // Any weight of the frame counts, not only the last: a catch and a sale in one frame would
    // otherwise hide the moment the hold held exactly the first capacity.
    const float capacity = Balance::GetValue(buy_types::StatType::cargo, 1);
    // The match is exact: with a capacity of 50, the values 30, 50, 0 open the gate, while 30, 49,
    // 0 do not.
    const bool filled = std::find(values.begin(), values.end(), capacity) != values.end();
    if (filled || saved::readInt("StartWall", 0, 0, 1) == 1) {
      store().setInt("StartWall", 1);
      SetGateState(true);
    }
  });
}

void FillCargoToContin::SetGateState(bool state) {
  // The gate only opens; passing false changes nothing.
  if (!state) return;
  if (gate != nullptr) {
    // The sea is flat for the physics: the sunk wall stops colliding at once and fades out.
    openWall(gate->object());
    // The tween captures the transform rather than this behaviour. Each step rereads the position
    // and replaces y alone, so x and z changes made meanwhile are kept.
    Transform* g = gate;
    const glm::vec3 p = g->position();
    tween::tweens().value(p.y, -50.0f, 3.0f, [g](float y) {
      glm::vec3 q = g->position();
      q.y = y;
      g->setPosition(q);
    }).setTarget(g);
  }
  // Once open, the gate has no more use for cargo changes.
  disposable_.subscription.dispose();
}

}  // namespace dh::game
