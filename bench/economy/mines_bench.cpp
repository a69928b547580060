// The mines' and the income estimate's costs: crediting 100 mines in one frame, and one estimate
// over every spawner and mine of the whole sea.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/culture.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/economy/attribute.hpp"
#include "game/mines/mine_components.hpp"
#include "game/mines/mine_update_system.hpp"
#include "game/mines/resource_income_helper.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "game/main_scene.hpp"  // bench/game
#include "game/navigation/navigation_components.hpp"
#include "game/navigation/sea_navigation.hpp"

namespace {

using namespace dh;

// Both benchmarks run game code against an in-memory store that is installed first and taken away
// last. The mines need no scene: their levels are stored, their attributes built and one credit
// given, then each timed pass moves the clock on and credits all 100. The estimate boots the whole
// game, waits for the boat, gives the helper a path test on a mesh with the gates open, and times
// the helper's call alone.
void minesCredit100(benchmark::State& state) {
  MemoryStore store;
  setStore(&store);
  std::vector<game::MineComponent> mines(100);
  for (std::size_t i = 0; i < mines.size(); ++i) {
    game::MineComponent& mine = mines[i];
    mine.mineName = "BenchMine" + std::to_string(i);
    // The keys start with the mine's name, so mine 7 has level 5 under BenchMine7incomeLevel. They
    // are written before createAttributes runs, so the levels are in the store when the attributes
    // are built.
    store.setInt(mine.mineName + "incomeLevel", 5);
    store.setInt(mine.mineName + "capacityLevel", 10);
    game::MineUpdateSystem::createAttributes(mine);
  }
  double now = 63900000000.0;
  for (auto& mine : mines) game::MineUpdateSystem::credit(mine, now, mine.income->value);
  for (auto _ : state) {
    // The clock has to be a double: near 6.39e10 doubles lie about 0.0000076 apart and a step of
    // 0.83 survives, while floats lie 4096 apart and the sum would never move.
    now += 50.0 / 60.0;  // 50 frames later
    const Culture& culture = Culture::current();  // as the system, once a frame
    for (auto& mine : mines)
      game::MineUpdateSystem::credit(mine, now, game::MineUpdateSystem::rateOf(mine), culture);
    benchmark::ClobberMemory();
  }
  // The inverted rate is time per credit: 1000 passes of 5 microseconds are 5 ms over 100,000
  // credits, 50 ns each.
  state.counters["ns_per_mine"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  mines.clear();
  setStore(nullptr);
}
BENCHMARK(minesCredit100)->Name("economy/mines_credit_100")->Unit(benchmark::kMicrosecond);

void incomeEstimate(benchmark::State& state) {
  MemoryStore store;
  setStore(&store);
  app::registerContentTypes();
  std::unique_ptr<Runtime> runtime = bench::bootTheGame();
  if (bench::stepUntilTheBoatLives(*runtime) == nullptr || game::ResourceIncomeHelper::instance == nullptr) {
    state.SkipWithError("the game did not start");
    return;
  }
  game::ResourceIncomeHelper& helper = *game::ResourceIncomeHelper::instance;
  // Every spawner of the whole sea: the paths are asked of the sea's mesh baked with every gate open.
  game::SeaNavigation* sea = game::seaNavigationOf(runtime->world());
  if (sea == nullptr) {
    state.SkipWithError("the sea has no navigation");
    return;
  }
  std::shared_ptr<nav::NavMesh> open = sea->bakeWithBarriersOpen();
  // The lambda keeps its own share of the mesh, so the mesh lives as long as the query is set.
  // Only a complete path counts as reachable; any other status is a no.
  helper.pathQuery = [open](const glm::vec3& from, const glm::vec3& to) {
    return open->findPath(from, to).status == nav::PathStatus::complete;
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(helper.Estimate(runtime->world()));
  }
  state.counters["spawners"] = static_cast<double>(helper.spawners().size());
  helper.pathQuery = nullptr;
  runtime->quit();
  tween::tweens().killAll();
  runtime.reset();
  setStore(nullptr);
}
BENCHMARK(incomeEstimate)->Name("economy/income_estimate")->Unit(benchmark::kMillisecond);

}  // namespace
