#pragma once
// What a scene object implements to become an entity. The scene layer creates one entity per object
// and calls provide() on each of the object's providers; a provider adds its component with the field
// values the scene gave it. ComponentProvider<T> covers the usual case of one plain component:
//   struct FishProvider : ecs::ComponentProvider<FishComponent> {};
//   provider.component.health = 10;  // from the scene's fields
//   provider.provide(world, world.create());
#include "ecs/entity.hpp"

namespace dh::ecs {

class World;

class Provider {
 public:
  virtual ~Provider() = default;
  virtual void provide(World& world, Entity entity) = 0;
};

template <class T>
class ComponentProvider : public Provider {
 public:
  using Component = T;

  ComponentProvider() = default;
  explicit ComponentProvider(T value) : component(std::move(value)) {}

  // Adds a copy of `component`, so one provider can serve several entities (templates).
  void provide(World& world, Entity entity) override;

  T component{};
};

}  // namespace dh::ecs
