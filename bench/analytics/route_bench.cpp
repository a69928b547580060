// analytics/route_100: one frame that routes 100 event entities (the kinds the game reports: a name
// alone, one text entry, a number, two entries) to the local event log under the main key, main
// thread only. The events are made outside the timing, as the game's systems make them earlier in
// the frame; the flush to the file, which the runtime does after the frame, is outside it too.
// The time is one frame's (CPU time is the figure on a shared machine); the counter is the
// allocations per frame of the routing and the sink's writing (0 once warm).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "alloc_count.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/analytics/local_event_log.hpp"
#include "game/analytics/redesigned_analytics_system.hpp"

namespace {

using namespace dh;
using namespace dh::game;

void reportHundred(ecs::World& world) {
  for (int i = 0; i < 25; ++i) {
    reportAnalyticsEvent(world, "NotReadyInterstitial");
    reportAnalyticsEvent(world, "ChestAppear", "ResourceType", "Money");
    reportAnalyticsEvent(world, "playTime", "playTime", 12);
    reportAnalyticsEvent(world, "Upgrade", AnalyticsCustomData{{"speed", 3}, {"cargo", 2.5}});
  }
}

void route100(benchmark::State& state) {
  log::setConsoleLevel(log::Level::warning);
  MemoryStore store;
  setStore(&store);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("deephaul_bench_analytics_" + std::to_string(::getpid()));
  {
    LocalEventLog sink(folder);
    sink.setSubmissionEnabled(true);
    ecs::World world;
    world.addLateSystem<RedesignedAnalyticsSystem>().registerProvider(kMainProviderKey, sink);
    world.start();
    // Warm: the buffers reach their room.
    for (int i = 0; i < 4; ++i) {
      reportHundred(world);
      world.update(1.0f / 60.0f);
      sink.flush();
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
      state.PauseTiming();
      reportHundred(world);
      const std::size_t before = bench::allocationCount();
      state.ResumeTiming();
      world.update(1.0f / 60.0f);
      state.PauseTiming();
      allocations += bench::allocationCount() - before;
      sink.flush();
      state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(allocations) / n;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  setStore(nullptr);
}
BENCHMARK(route100)->Name("analytics/route_100")->Unit(benchmark::kMicrosecond);

}  // namespace
