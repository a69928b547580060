#pragma once
// A provider on a scene object: a behaviour that adds one component to the object's entity. An
// object with providers gets one entity when it comes to life (its scene file is activated or it is
// copied from a template); each provider adds its component with the values the scene gave it.
// The entity dies with the object.
//
//   struct FishProvider : dh::Provider<FishComponent> {
//     void update() override { ... }  // optional per-frame work of the scene object
//   };
//   types.provider<FishProvider>("FishProvider").field("health", &FishComponent::health);
#include "ecs/provider.hpp"
#include "ecs/world.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {

class ProviderBase : public Behaviour {
 public:
  // Adds the provider's component to the object's entity.
  virtual void provide(ecs::World& world, ecs::Entity entity) = 0;
  // The object's entity (null before the object came to life or without a world).
  [[nodiscard]] ecs::Entity entity() const;
  [[nodiscard]] ecs::World* world() const;
};

template <class C>
class Provider : public ProviderBase, public ecs::ComponentProvider<C> {
 public:
  using Component = C;
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<Provider>(*this);
  }
  void provide(ecs::World& world, ecs::Entity entity) override {
    ecs::ComponentProvider<C>::provide(world, entity);
  }

  // The component on the entity, once provided; the scene's values before that.
  [[nodiscard]] C& live() {
    ecs::World* w = world();
    if (w != nullptr && w->isAlive(entity()))
      if (C* c = w->tryGet<C>(entity())) return *c;
    return this->component;
  }
};

}  // namespace dh
