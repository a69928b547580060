// The living sea's two per-frame costs: the movement of 512 close fish (16 spawners of 32 among
// walls, on the job system) and the close test over 10,000 living fish.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/boat_component.hpp"
#include "game/fish/fish_active_system.hpp"
#include "game/fish/fish_moving_system.hpp"
#include "game/fish/fish_types.hpp"
#include "game/state/markers.hpp"

namespace {

using namespace dh;
using Clock = std::chrono::steady_clock;

// Level-5 kinds of the three behaviours, as the fish tool writes them.
const char* const kKinds = R"(
  {"name": "Perch", "components": [{"type": "FishProvider", "transform": ".", "health": 150,
    "FishClass": "normalFast", "behaviorType": "normal", "normalState": {"speed": 12, "acceleration": 20}}],
   "children": [{"name": "Stickman_heads_sphere_1", "children": [{"name": "StickMan"}]}]},
  {"name": "Sprat", "components": [{"type": "FishProvider", "transform": ".", "health": 150,
    "FishClass": "escaperFast", "behaviorType": "escaper", "normalState": {"speed": 10, "acceleration": 10},
    "activeState": {"speed": 25, "acceleration": 10}, "activeStateTimer": {"cooldown": 1}, "detectionRadius": 20}],
   "children": [{"name": "Stickman_heads_sphere_1", "children": [{"name": "StickMan"}]}]},
  {"name": "Pike", "components": [{"type": "FishProvider", "transform": ".", "health": 150,
    "FishClass": "attackerFast", "behaviorType": "attacker", "normalState": {"speed": 6, "acceleration": 6},
    "activeState": {"speed": 25, "acceleration": 10}, "activeStateTimer": {"cooldown": 1},
    "calmTimer": {"cooldown": 3}, "damage": 4, "detectionRadius": 40}],
   "children": [{"name": "Stickman_heads_sphere_1", "children": [{"name": "StickMan"}]}]})";

// Marks the time between the systems around it.
class Stopwatch : public ecs::System {
 public:
  // Must be set before the first step, as onUpdate writes through it unchecked. It points at a
  // time owned by the BenchSea, which outlives the systems.
  Clock::time_point* mark = nullptr;
  void onUpdate(float) override { *mark = Clock::now(); }
};

// A sea built from generated scene text, in one of two forms. With movement, `moving` is set and
// `active` stays null; without it, the reverse. So frame() may be called only on a sea with
// movement, and `active` used only on one without.
struct BenchSea {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  SceneObject* boat = nullptr;
  game::FishMovingSystem* moving = nullptr;
  game::FishActiveSystem* active = nullptr;
  Clock::time_point before, after;

  // `grid` x `grid` spawners of `perSpawner` fish, `spacing` apart around the boat, walls between.
  BenchSea(int workers, int grid, int perSpawner, float spacing, bool withMovement) {
    // A function's static is initialised once per process, so the types are registered for the
    // first sea only, though several seas are built and two can be alive together.
    static const bool registered = [] {
      game::registerFishTypes(SceneTypes::shared());
      return true;
    }();
    static_cast<void>(registered);
    setStore(&store);
    game::setFishWorkerCount(workers);
    runtime = std::make_unique<Runtime>(RuntimeOptions{});
    const char* const kinds[] = {"Pike", "Sprat", "Perch", "Pike"};
    std::string objects;
    // Centres the grid on the origin: 4 spawners 40 apart start at -40 * 3 * 0.5 = -60 and stand
    // at -60, -20, 20 and 60.
    const float origin = -spacing * static_cast<float>(grid - 1) * 0.5f;
    for (int gx = 0; gx < grid; ++gx) {
      for (int gz = 0; gz < grid; ++gz) {
        const float x = origin + spacing * static_cast<float>(gx);
        const float z = origin + spacing * static_cast<float>(gz);
        // The comma goes before every spawner but the first. The wall's text brings its own, since
        // a wall always follows a spawner. With spacing 40 the spawner at x = -60 has its wall at
        // -40, halfway to the next.
        if (!objects.empty()) objects += ",";
        objects += fmt::format(
            R"({{"name": "S{}_{}", "position": [{}, 0, {}], "components": [
                 {{"type": "FishSpawnerProvider", "fishNormalCount": {}, "maxPatrolArea": 15, "spawnRadius": 10,
                  "timerShowRadius": 0, "fishPrefab": "{}"}},
                 {{"type": "SpawnTimeProvider", "time": 30}}]}})",
            gx, gz, x, z, perSpawner, kinds[(gx + gz) % 4]);
        // A wall beside every spawner, so that the casts find something to hit.
        objects += fmt::format(
            R"(,{{"name": "W{}_{}", "position": [{}, 0, {}],
                "components": [{{"type": "Collider", "shape": "box", "size": [2, 12], "layerName": "Walls"}}]}})",
            gx, gz, x + spacing * 0.5f, z);
      }
    }
    // Without movement FishActiveSystem is left out of the scene's list and added by hand below,
    // which gives the pointer the activation benchmark calls and keeps the system from being there
    // twice.
    const std::string systems =
        withMovement ? R"("FishSpawnSystem", "FishActiveSystem")" : R"("FishSpawnSystem")";
    // Doubled braces in the format text come out as single ones. Inserted arguments are not parsed
    // again, so kKinds and the objects keep their single braces.
    runtime->scenes().loadSceneFromText("bench_sea.json", fmt::format(R"({{"scene": "sea",
          "globals": [{{"name": "damage", "id": "5d1a6a0e9b2c4f7e8a3b1c0d9e8f7a6b", "type": "floatEvent"}}],
          "systems": [{}], "objects": [{}], "templates": [{}]}})",
                                                                      systems, objects, kKinds));
    ecs::World& w = runtime->world();
    if (withMovement) {
      // The systems are added in the order they must run: first mark, movement, second mark. A
      // system added between them would be counted as movement time.
      w.addSystem<Stopwatch>().mark = &before;
      moving = &w.addSystem<game::FishMovingSystem>();
      w.addSystem<Stopwatch>().mark = &after;
    } else {
      active = &w.addSystem<game::FishActiveSystem>();
    }
    boat = &runtime->graph().create("Boat");
    const ecs::Entity e = w.create();
    game::BoatComponent c;
    // The component sits on an entity of its own and borrows the scene object's transform, so
    // moving that object in frame() moves the boat the component refers to.
    c.transform = &boat->transform();
    c.radius = 12.0f;
    w.add<game::BoatComponent>(e, std::move(c));
    w.add<game::InitializedMarker>(e);
    w.add<game::ActiveMarker>(e);
    // The commit makes the boat and its markers visible to filters before the first step.
    w.commit();
    // Every fish is tested once in ten frames; after that all of them are close and moving.
    for (int i = 0; i < 12; ++i) runtime->step();
  }
  ~BenchSea() {
    // Tweens are ended while the objects they may drive still exist, and the runtime goes before
    // its store is taken away.
    tween::tweens().killAll();
    runtime.reset();
    setStore(nullptr);
  }

  // One frame; returns the movement system's own wall time and its main-thread part.
  std::pair<double, double> frame(int index) {
    // The boat circles the origin at radius 10, 0.01 radians a frame: frame 0 is at x = 10, and a
    // full turn takes about 628 frames. Each frame moves it about 0.1 units.
    const float a = static_cast<float>(index) * 0.01f;
    boat->transform().setPosition({10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a)});
    runtime->step();
    // Both marks were written during the step just made, so their difference is this frame's
    // alone. Both results are in seconds.
    return {std::chrono::duration<double>(after - before).count(), moving->mainThreadSeconds()};
  }
};

void fishMoving512(benchmark::State& state, int workers) {
  BenchSea sea(workers, 4, 32, 40.0f, true);
  int index = 0;
  double mainTotal = 0.0;
  double wallTotal = 0.0;
  for (auto _ : state) {
    const auto [wall, main] = sea.frame(index++);
    // With manual time this figure is what the library reports, so the rest of the runtime's step
    // is left out of the result.
    state.SetIterationTime(wall);
    wallTotal += wall;
    mainTotal += main;
  }
  state.counters["fish"] = sea.moving->movedCount();
  state.counters["workers"] = sea.moving->workerCount();
  // A ratio of sums, so long frames weigh more: 30 ms on the main thread out of 120 ms gives 0.25.
  // The test avoids dividing by zero.
  state.counters["main_share"] = wallTotal > 0.0 ? mainTotal / wallTotal : 0.0;
  if (workers != 1) {
    // The same frames on one worker, measured in this run.
    BenchSea one(1, 4, 32, 40.0f, true);
    constexpr int kRounds = 300;
    double oneWall = 0.0;
    double allWall = 0.0;
    for (int i = 0; i < kRounds; ++i) oneWall += one.frame(i).first;
    for (int i = 0; i < kRounds; ++i) allWall += sea.frame(index++).first;
    // Total over total for 300 frames each: 600 ms on one worker against 200 ms gives 3. Above 1
    // means the extra workers help.
    state.counters["speedup"] = oneWall / allWall;
  }
}

BENCHMARK_CAPTURE(fishMoving512, one, 1)
    ->Name("fish/moving_512/one_worker")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fishMoving512, all, 0)
    ->Name("fish/moving_512")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void fishActivation10k(benchmark::State& state) {
  // 25 spawners of 400 fish, most of them far from the boat.
  BenchSea sea(1, 5, 400, 120.0f, false);
  for (auto _ : state) {
    // The system is called directly, not through a runtime step, so no other system is timed. The
    // commit belongs to the cost, because it applies the marker changes the pass makes.
    sea.active->onUpdate(1.0f / 60.0f);
    sea.runtime->world().commit();
  }
  // Counted once, after the timing, so building and walking the filter costs the result nothing.
  int close = 0;
  ecs::World& w = sea.runtime->world();
  ecs::Filter closeFish = w.filter().with<game::FishComponent, game::CloseMarker>().build();
  for (ecs::Entity e : closeFish) {
    static_cast<void>(e);
    ++close;
  }
  state.counters["close"] = close;
}

BENCHMARK(fishActivation10k)->Name("fish/activation_10k")->Unit(benchmark::kMicrosecond);

}  // namespace
