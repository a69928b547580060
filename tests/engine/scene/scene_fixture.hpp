/*
 * Gives scene tests their own set of registered types and a ready loader. Scene text names the
 * types as TargetProvider, TagProvider or Counting, and the loader fills the fixture's graph
 * through the table that testTypes() builds once and hands to each fixture. World, graph and
 * loader belong to one fixture, so objects do not carry over between tests.
 */
#pragma once
// A small set of registered types for scene tests: a provider with references, a counter behaviour.
#include <string>
#include <vector>

#include "ecs/global_event.hpp"
#include "ecs/world.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/ui/slider.hpp"

namespace dh::test {

enum class Kind { small, big };

struct TargetComponent {
  float speed = 0.0f;
  int count = 0;
  bool flag = false;
  std::string label;
  glm::vec3 offset{0.0f};
  glm::vec4 tint{1.0f};
  Kind kind = Kind::small;
  Transform* transform = nullptr;  // validation: own transform when empty
  SceneObject* other = nullptr;
  SoundSource* sound = nullptr;
  Template prefab;
  std::vector<SceneObject*> list;
  ecs::GlobalSignal* event = nullptr;
  ui::Slider* slider = nullptr;
};

struct TagComponent {
  int value = 0;
};

struct CountingBehaviour : BehaviourOf<CountingBehaviour> {
  int awakes = 0, starts = 0, updates = 0, destroys = 0;
  // Points at a tally owned by the test, which must outlive the behaviour. It can still be read
  // after the object is destroyed, unlike destroys; null means nobody is counting.
  int* destroyedCounter = nullptr;
  void awake() override { ++awakes; }
  void start() override { ++starts; }
  void update() override { ++updates; }
  void onDestroy() override {
    ++destroys;
    if (destroyedCounter != nullptr) ++*destroyedCounter;
  }
};

inline SceneTypes& testTypes() {
  // Built on the first call and shared from then on, so a type added to the returned table stays
  // there for later tests.
  static SceneTypes types = [] {
    SceneTypes t;
    t.enumeration<Kind>("Kind", {{"small", Kind::small}, {"big", Kind::big}});
    t.provider<TargetComponent>("TargetProvider")
        .field("speed", &TargetComponent::speed)
        .field("count", &TargetComponent::count)
        .field("flag", &TargetComponent::flag)
        .field("label", &TargetComponent::label)
        .field("offset", &TargetComponent::offset)
        .field("tint", &TargetComponent::tint)
        .field("kind", &TargetComponent::kind)
        .field("transform", &TargetComponent::transform)
        .field("other", &TargetComponent::other)
        .field("sound", &TargetComponent::sound)
        .field("prefab", &TargetComponent::prefab)
        .field("list", &TargetComponent::list)
        .field("event", &TargetComponent::event)
        .field("slider", &TargetComponent::slider)
        .validate([](TargetComponent& c, SceneObject& self) {
          if (c.transform == nullptr) c.transform = &self.transform();
        });
    t.provider<TagComponent>("TagProvider").field("value", &TagComponent::value);
    t.behaviour<CountingBehaviour>("Counting");
    return t;
  }();
  return types;
}

// A world, a graph with the test types, and a loader.
struct SceneFixture {
  // The order of the three members matters: graph keeps the address of world and scenes refers to
  // both, so world is constructed first and destroyed last.
  ecs::World world;
  SceneGraph graph{&world, &testTypes()};
  SceneManager scenes{graph, &world};
};

}  // namespace dh::test
