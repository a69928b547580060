// Bots in the real sea. bots/crowd_20: ten catcher and ten delivery bots fishing the lagoon and
// running between the player's boat and the base, one fish worker. The timed loop is the whole game's
// frame with them; the same frame without bots is measured first in the same run, and `bots_ms` is
// the difference: both bots' systems, the agents' crowd update and what the bots add to the rest.
// Both are the main thread's CPU time a frame, the median of the means of 100-frame stretches: on a
// shared machine the wall clock of a frame is mostly the other programs' turns.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include "game/main_scene.hpp"
#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/bots/bot_components.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/fish/fish_moving_system.hpp"
#include "game/state/variables.hpp"

namespace {

using namespace dh;
using namespace dh::game;

std::unique_ptr<Runtime> startSea(int catchers, int deliveries) {
  auto runtime = bench::bootTheGame();
  SceneObject* boat = bench::stepUntilTheBoatLives(*runtime);
  if (boat == nullptr) return nullptr;
  (*Variables::instance->statCurrentLevel.find(buy_types::StatType::catcherBotCount))->setValue(catchers);
  (*Variables::instance->statCurrentLevel.find(buy_types::StatType::deliveryBotCount))->setValue(deliveries);
  // Half a minute: the bots are made, spread over the lagoon, and the boat's hold fills for the
  // delivery bots to come for.
  for (int i = 0; i < 60 * 30; ++i) runtime->step();
  return runtime;
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

constexpr int stretch = 100;

// The median of the mean CPU times of a frame over stretches of `stretch` frames.
struct StretchMedian {
  std::vector<double> means;
  double start = threadCpuMs();
  int frames = 0;
  void frameDone() {
    if (++frames < stretch) return;
    const double now = threadCpuMs();
    means.push_back((now - start) / stretch);
    start = now;
    frames = 0;
  }
  [[nodiscard]] double median() {
    if (means.empty()) return 0.0;
    std::nth_element(means.begin(), means.begin() + static_cast<std::ptrdiff_t>(means.size() / 2), means.end());
    return means[means.size() / 2];
  }
};

double frameMs(Runtime& runtime, int frames) {
  StretchMedian cpu;
  for (int i = 0; i < frames; ++i) {
    runtime.step();
    cpu.frameDone();
  }
  return cpu.median();
}

void crowd20(benchmark::State& state) {
  MemoryStore store;
  setStore(&store);
  app::registerContentTypes();
  input::resetCurrent();
  setFishWorkerCount(1);
  double without = 0.0;
  {
    auto alone = startSea(0, 0);
    if (!alone) {
      state.SkipWithError("the main scene did not come to life");
      return;
    }
    without = frameMs(*alone, 1200);
    alone->quit();
    tween::tweens().killAll();
  }
  store.deleteAll();
  auto runtime = startSea(10, 10);
  if (!runtime) {
    state.SkipWithError("the main scene did not come to life");
    return;
  }
  ecs::World& world = runtime->world();
  std::size_t bots = 0;
  for (ecs::Entity e : world.filter().with<BotComponent>().build()) {
    static_cast<void>(e);
    ++bots;
  }
  const ScenePhysics* physics = runtime->graph().physics();
  StretchMedian cpu;
  double avoiding = 0.0;
  for (auto _ : state) {
    runtime->step();
    cpu.frameDone();
    if (physics != nullptr) avoiding += physics->crowd().avoidingAgents();
  }
  const double with = cpu.median();
  // How many of the agents steered round the others in a frame, on average.
  state.counters["avoiding"] = avoiding / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["bots"] = static_cast<double>(bots);
  state.counters["frame_ms_without"] = without;
  state.counters["frame_ms_with"] = with;
  state.counters["bots_ms"] = with - without;
  state.counters["bot_catches"] = static_cast<double>(BotTally::run().catches);
  runtime->quit();
  tween::tweens().killAll();
  runtime.reset();
  setStore(nullptr);
}

}  // namespace

BENCHMARK(crowd20)->Name("bots/crowd_20")->Unit(benchmark::kMillisecond)->Iterations(1200);
