#pragma once
// The sale at the base: the on-board wallet goes into the main wallet, the hold empties, fuel and
// health are restored; the base's trigger contacts; the trigger providers of any scene object.
#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/system.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/framework/widget_behaviours.hpp"  // BtnComponent

namespace dh {
class Collider;
namespace ui {
class Image;
struct Button;
}  // namespace ui
}  // namespace dh

namespace dh::game {

struct ShopBtnMarker {};

// The shop button: a BtnComponent with the shop's marker.
class ShopBtnProvider : public Provider<BtnComponent> {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<ShopBtnProvider>(*this);
  }
  void provide(ecs::World& world, ecs::Entity entity) override;
};

class SellSystem : public ecs::System {
 public:
  FloatVariable* cargoCurrent = nullptr;
  FloatVariable* currentHealth = nullptr;
  FloatVariable* currentFuel = nullptr;
  ecs::GlobalSignal* sell = nullptr;
  ecs::Filter boatFilter;
  ecs::Filter shopBtnFilter;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter lowCargoSigns_;
  ecs::Filter cargoBars_;
};

struct TriggerEnterContact {
  SceneObject* other = nullptr;
};
struct TriggerExitContact {
  SceneObject* other = nullptr;
};
struct TriggerStayContact {
  SceneObject* other = nullptr;
};
struct ColliderComponent {
  Collider* collider = nullptr;
};

// Turns the trigger contacts of its object into trigger components on its entity.
class ColliderProvider : public Provider<ColliderComponent> {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<ColliderProvider>(*this);
  }
  void onTriggerEnter(SceneObject& other) override { contact<TriggerEnterContact>(other); }
  void onTriggerStay(SceneObject& other) override { contact<TriggerStayContact>(other); }
  void onTriggerExit(SceneObject& other) override;

 protected:
  [[nodiscard]] virtual bool accepts(const SceneObject&) const { return true; }
  template <class C>
  void contact(SceneObject& other);
};

// The same for colliders with one tag only; leaving also ends the stay.
class ColliderTagProvider : public ColliderProvider {
 public:
  std::string allowedTag;
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<ColliderTagProvider>(*this);
  }

 protected:
  [[nodiscard]] bool accepts(const SceneObject& other) const override { return other.tag == allowedTag; }
};

class BaseColliderTriggerSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter entered_;
  ecs::Filter exited_;
  ecs::Filter boats_;
};

class DeliverySystem : public ecs::System {
 public:
  void onUpdate(float) override {}
};

}  // namespace dh::game
