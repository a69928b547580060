// The real main scene with a sea that grows: extra spawners of ten fish each, 40 units apart on a
// square grid around the start, while the boat sails a slow circle through them.
// game/frame_fish_scale/N: one whole runtime step (physics, behaviours, the world's systems,
// particles) with N living fish; ns_per_fish is the frame's wall time divided by the fish in play,
// so a frame that costs in proportion to the sea keeps it flat from 500 to 8000 fish.
// The fish movement runs on one worker, as the goal asks.
#include <benchmark/benchmark.h>

#include "main_scene.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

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
#include "game/fish/fish_moving_system.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace {

using namespace dh;
using namespace dh::game;

constexpr int kFishPerSpawner = 10;
constexpr float kSpawnerSpacing = 40.0f;

std::size_t countFish(ecs::World& world) {
  std::size_t n = 0;
  for (ecs::Entity e : world.filter().with<FishComponent, ActiveMarker>().build()) {
    static_cast<void>(e);
    ++n;
  }
  return n;
}

void fishScale(benchmark::State& state) {
  const auto wanted = static_cast<std::size_t>(state.range(0));
  MemoryStore store;
  setStore(&store);
  app::registerContentTypes();
  input::resetCurrent();
  setFishWorkerCount(1);
  auto runtime = bench::bootTheGame();
  ecs::World& world = runtime->world();
  SceneGraph& graph = runtime->graph();
  SceneObject* boatObject = bench::stepUntilTheBoatLives(*runtime);
  SceneObject* spawnerTemplate = graph.findTemplate("Spawner");
  SceneObject* fishTemplate = graph.findTemplate("Sprat");
  SceneObject* spawners = graph.find("Spawners");
  if (boatObject == nullptr || !world.has<InitializedMarker>(boatObject->entity()) || spawnerTemplate == nullptr ||
      fishTemplate == nullptr || spawners == nullptr) {
    state.SkipWithError("the main scene did not come to life");
    return;
  }
  for (int i = 0; i < 60; ++i) runtime->step();

  // Extra spawners on a square grid centred on the boat, until the sea holds the fish asked for.
  const std::size_t existing = countFish(world);
  const std::size_t extra = wanted > existing ? (wanted - existing + kFishPerSpawner - 1) / kFishPerSpawner : 0;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(extra))));
  const glm::vec3 centre = boatObject->transform().position();
  std::size_t made = 0;
  for (int row = 0; row < side && made < extra; ++row) {
    for (int col = 0; col < side && made < extra; ++col, ++made) {
      const glm::vec3 at = centre + glm::vec3((static_cast<float>(col) - 0.5f * static_cast<float>(side)) * kSpawnerSpacing,
                                              0.0f,
                                              (static_cast<float>(row) - 0.5f * static_cast<float>(side)) * kSpawnerSpacing);
      SceneObject& copy = graph.instantiate(*spawnerTemplate, at, glm::quat(1, 0, 0, 0), &spawners->transform());
      copy.setName("Bench spawner " + std::to_string(made));
      auto& spawner = world.get<FishSpawnerComponent>(copy.entity());
      spawner.fishPrefab = Template{fishTemplate};
      spawner.fishNormalCount = kFishPerSpawner;
      world.get<SpawnTimeComponent>(copy.entity()).time = 4;
    }
  }
  for (int i = 0; i < 120; ++i) runtime->step();

  auto& fuel = requiredGlobal<FloatVariable>(world, "boatCurrentFuel");
  BoatComponent& boat = world.get<BoatComponent>(boatObject->entity());
  float angle = 0.0f;
  const auto frame = [&] {
    angle += 0.01f;
    input::InputState s;
    s.axes = {std::cos(angle) * 0.3f, std::sin(angle) * 0.3f};
    input::setCurrent(s);
    fuel.setValue(boat.fuel);
    runtime->step();
  };
  for (int i = 0; i < 240; ++i) frame();
  const std::size_t fish = countFish(world);

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters["fish"] = static_cast<double>(fish);
  // Wall time of the timed frames per frame and fish (the frame waits for its fish worker).
  state.counters["ns_per_fish"] =
      ns / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)) /
      static_cast<double>(std::max<std::size_t>(fish, 1));
  runtime->quit();
  tween::tweens().killAll();
  runtime.reset();
  input::resetCurrent();
  setFishWorkerCount(0);
  setStore(nullptr);
}

}  // namespace

BENCHMARK(fishScale)->Name("game/frame_fish_scale")->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
