#pragma once
// The base's scene object: a boat tagged "Player" staying in its trigger with cargo sells it; a
// boat leaving gets the leave-base timer.
#include <memory>
#include <string>

#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "engine/scene/provider.hpp"
#include "game/base/base_component.hpp"

namespace dh {
class Collider;
class SoundSource;
}  // namespace dh

namespace dh::game {

// A subscription held by a scene behaviour: a copy of the behaviour (a template's copy) starts
// without one and subscribes when it starts.
struct HeldSubscription {
  ecs::Subscription subscription;
  HeldSubscription() = default;
  HeldSubscription(const HeldSubscription&) {}
  HeldSubscription& operator=(const HeldSubscription&) { return *this; }
};

class BaseProvider : public Provider<BaseComponent> {
 public:
  static const int GiveMoney;
  ecs::GlobalSignal* sell = nullptr;
  ecs::GlobalVariable<bool>* fishSmallBoost1 = nullptr;
  ecs::GlobalVariable<float>* currentCargo = nullptr;
  ecs::GlobalVariable<float>* coinsEarned = nullptr;
  ecs::GlobalVariable<float>* fertilizerEarned = nullptr;
  SoundSource* sellSound = nullptr;
  Collider* trigger = nullptr;
  Transform* canvas = nullptr;
  // The base size while the small-fish power-up is on (its collection's first percent value).
  float boostedSizeFactor = 1.0f;

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<BaseProvider>(*this);
  }
  void start() override;
  void onTriggerStay(SceneObject& other) override;
  void onTriggerExit(SceneObject& other) override;

 private:
  void resize();
  HeldSubscription boostSubscription_;
};

struct BaseMarker {};

// The gate near the start that opens for good the first time the hold is filled to the first
// cargo level's capacity.
class FillCargoToContin : public BehaviourOf<FillCargoToContin> {
 public:
  static const int Open;
  ecs::GlobalVariable<float>* currentCargo = nullptr;
  Transform* gate = nullptr;
  int maxStartSize = 0;

  void start() override;
  void SetGateState(bool state);

 private:
  HeldSubscription disposable_;
};

}  // namespace dh::game
