// The real main scene with the boat sailing in a slow circle while its eight rods wear down eight
// fish that keep pace with it, among 500 fish in play.
// game/frame_sail_and_catch: one frame of the world's systems (every system the scenes list: the
// boat's, the rods', the catching's, the base's, the display's and the other scenes').
// game/frame_sail_and_catch_full: the whole runtime step around them (physics with 500 fish
// triggers, tweens, scene behaviours, the fish drift).
// allocs_per_frame counts operator new over the timed frames: 0 in steady state for the systems
// (job records are pooled, saved globals write into kept buffers); the full step's rare ones come
// from scene parsing and fish spawning, not from the per-frame path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "alloc_count.hpp"
#include "main_scene.hpp"
#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/fish/fish_component.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace {

using namespace dh;
using namespace dh::game;

void sailAndCatch(benchmark::State& state, bool systemsOnly) {
  MemoryStore store;
  setStore(&store);
  app::registerContentTypes();
  input::resetCurrent();
  auto runtime = bench::bootTheGame();
  ecs::World& world = runtime->world();
  SceneGraph& graph = runtime->graph();
  SceneObject* boatObject = bench::stepUntilTheBoatLives(*runtime);
  if (boatObject == nullptr) {
    state.SkipWithError("the main scene did not come to life");
    return;
  }
  // Eight rods, one per fish.
  (*Variables::instance->statCurrentLevel.find(buy_types::StatType::crewSize))->setValue(8);
  (*Variables::instance->statCurrentLevel.find(buy_types::StatType::teamBuilding))->setValue(1);

  // Eight of the spawned fish are caught (never worn out) and keep pace with the boat; copies of a
  // fish far off make 500 fish entities in all.
  std::vector<FishComponent*> caught;
  std::vector<Transform*> caughtAt;
  std::vector<ecs::Entity> live;
  for (int i = 0; i < 600 && live.size() < 8; ++i) {
    runtime->step();
    live.clear();
    for (ecs::Entity e : world.filter().with<FishComponent, InitializedMarker, ActiveMarker>().build())
      live.push_back(e);
  }
  if (live.size() < 8) {
    state.SkipWithError("fewer than eight fish came into play");
    return;
  }
  std::size_t fishCount = 0;
  for (ecs::Entity e : world.filter().with<FishComponent>().build()) {
    static_cast<void>(e);
    ++fishCount;
  }
  SceneObject* original = &world.get<FishComponent>(live[0]).transform->object();
  for (std::size_t i = fishCount; i < 500; ++i) {
    const float a = static_cast<float>(i) * 0.0128f;
    graph.instantiate(*original, {std::cos(a) * 900.0f, 0.0f, std::sin(a) * 900.0f}, glm::quat(1, 0, 0, 0),
                      original->transform().parent());
  }
  runtime->step();
  for (std::size_t i = 0; i < 8; ++i) {
    FishComponent& fish = world.get<FishComponent>(live[i]);
    fish.health = fish.currentHealth = 1e9f;
    fish.minTimeCatching = 1e6f;
    caught.push_back(&fish);
    caughtAt.push_back(fish.transform);
  }
  auto& fuel = requiredGlobal<FloatVariable>(world, "boatCurrentFuel");
  BoatComponent& boat = world.get<BoatComponent>(boatObject->entity());
  float angle = 0.0f;
  std::size_t fishInPlay = 0;  // fish entities
  const auto frame = [&] {
    angle += 0.01f;
    input::InputState s;
    s.axes = {std::cos(angle) * 0.3f, std::sin(angle) * 0.3f};
    input::setCurrent(s);
    fuel.setValue(boat.fuel);
    const glm::vec3 at = boat.transform->position();
    for (std::size_t i = 0; i < caughtAt.size(); ++i) {
      const float a = static_cast<float>(i) * 0.785f;
      caughtAt[i]->setPosition(at + glm::vec3(std::cos(a) * 8.0f, 0.0f, std::sin(a) * 8.0f));
    }
    runtime->step();
  };
  for (int i = 0; i < 240; ++i) frame();
  const auto systemsFrame = [&] {
    // The boat keeps its stick and its velocity; the fish stay by it; no physics step moves it.
    fuel.setValue(boat.fuel);
    world.update(1.0f / 60.0f);
  };  // rods built, bars pooled, every fish hooked
  for (ecs::Entity e : world.filter().with<FishComponent>().build()) {
    static_cast<void>(e);
    ++fishInPlay;
  }
  std::size_t hooked = 0;
  for (FishComponent* f : caught) hooked += f->targetedRods.empty() ? 0 : 1;

  const std::size_t before = bench::allocationCount();
  std::size_t frames = 0;
  for (auto _ : state) {
    if (systemsOnly)
      systemsFrame();
    else
      frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["fish"] = static_cast<double>(fishInPlay);
  state.counters["hooked"] = static_cast<double>(hooked);
  runtime->quit();
  tween::tweens().killAll();
  runtime.reset();
  input::resetCurrent();
  setStore(nullptr);
}

}  // namespace

BENCHMARK_CAPTURE(sailAndCatch, systems, true)
    ->Name("game/frame_sail_and_catch")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sailAndCatch, full, false)
    ->Name("game/frame_sail_and_catch_full")
    ->Unit(benchmark::kMicrosecond);
