// Bots in the real sea. bots/crowd_20: ten catcher and ten delivery bots fishing the lagoon and
// running between the player's boat and the base, one fish worker. The timed loop is the whole game's
// frame with them; the same frame without bots is measured first in the same run, and `bots_ms` is
// the difference: both bots' systems, the agents' crowd update and what the bots add to the rest.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "game/main_scene.hpp"
#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/scene/runtime.hpp"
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

double frameMs(Runtime& runtime, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) runtime.step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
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
  const auto start = std::chrono::steady_clock::now();
  std::size_t frames = 0;
  for (auto _ : state) {
    runtime->step();
    ++frames;
  }
  const double with =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(std::max<std::size_t>(frames, 1));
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
