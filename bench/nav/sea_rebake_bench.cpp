// The navigation mesh of the game's real sea (every wall, island, rock and gate of the content).
// nav/rebake_gate: the Reef gate's barrier opens or closes and the tiles round it are rebuilt (one
// change a timed iteration, alternating). nav/rebake_sea_whole: the whole mesh built again.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/main_scene.hpp"
#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/navigation/navigation_components.hpp"
#include "game/zones/zone_components.hpp"

namespace {

using namespace dh;
using namespace dh::game;

struct RealSea {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  SeaNavigation* nav = nullptr;
  Collider* reefBarrier = nullptr;

  RealSea() {
    setStore(&store);
    app::registerContentTypes();
    input::resetCurrent();
    runtime = bench::bootTheGame();
    if (bench::stepUntilTheBoatLives(*runtime) == nullptr) return;
    nav = seaNavigationOf(runtime->world());
    if (SceneObject* gate = runtime->graph().find("LevelGates/Reef gate"))
      reefBarrier = runtime->world().get<GateComponent>(gate->entity()).barrierCollider;
  }
  ~RealSea() {
    runtime->quit();
    tween::tweens().killAll();
    runtime.reset();
    setStore(nullptr);
  }
};

void rebakeGate(benchmark::State& state) {
  RealSea sea;
  if (sea.nav == nullptr || sea.reefBarrier == nullptr) {
    state.SkipWithError("no sea navigation or Reef gate in the content");
    return;
  }
  int tiles = 0;
  for (auto _ : state) {
    sea.reefBarrier->enabled = !sea.reefBarrier->enabled;
    benchmark::DoNotOptimize(sea.nav->refresh());
    tiles = sea.nav->lastRebuiltTiles();
  }
  state.counters["tiles"] = tiles;
  state.counters["polygons"] = sea.nav->mesh().polygonCount();
}

void rebakeWhole(benchmark::State& state) {
  RealSea sea;
  if (sea.nav == nullptr) {
    state.SkipWithError("no sea navigation in the content");
    return;
  }
  for (auto _ : state) sea.nav->rebakeNavMesh();
  state.counters["polygons"] = sea.nav->mesh().polygonCount();
}

}  // namespace

BENCHMARK(rebakeGate)->Name("nav/rebake_gate")->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(rebakeWhole)->Name("nav/rebake_sea_whole")->Unit(benchmark::kMillisecond)->Iterations(5);
