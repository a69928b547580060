// The whole sea of the game's content: every zone's spawners filled (the lagoon, the Reef Flats, the
// Kelp Channel, the Deep Shelf, the Storm Banks, the boss), the gates, walls and zones in place,
// and the boat sailing a circle in the lagoon up to the Reef gate, whose window floats over it.
// game/frame_whole_sea: one frame of every system the scenes list, fish movement on one worker.
// allocs_per_frame counts operator new over the timed frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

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
#include "game/fish/fish_moving_system.hpp"
#include "game/state/markers.hpp"
#include "game/zones/zone_components.hpp"

namespace {

using namespace dh;
using namespace dh::game;

void wholeSea(benchmark::State& state) {
  MemoryStore store;
  setStore(&store);
  app::registerContentTypes();
  input::resetCurrent();
  setFishWorkerCount(1);
  auto runtime = bench::bootTheGame();
  ecs::World& world = runtime->world();
  SceneObject* boatObject = bench::stepUntilTheBoatLives(*runtime);
  if (boatObject == nullptr) {
    state.SkipWithError("the main scene did not come to life");
    return;
  }
  BoatComponent& boat = world.get<BoatComponent>(boatObject->entity());
  boat.transform->setPosition({0.0f, 0.0f, 130.0f});
  auto& fuel = requiredGlobal<FloatVariable>(world, "boatCurrentFuel");
  float angle = 0.0f;
  const auto steer = [&] {
    angle += 0.02f;
    input::InputState s;
    s.axes = {std::cos(angle), std::sin(angle)};
    input::setCurrent(s);
    fuel.setValue(boat.fuel);
  };
  // Ten seconds: the spawners fill, the boat comes round to the gate.
  for (int i = 0; i < 600; ++i) {
    steer();
    runtime->step();
  }
  std::size_t fish = 0, gates = 0;
  for (ecs::Entity e : world.filter().with<FishComponent, InitializedMarker>().build()) {
    static_cast<void>(e);
    ++fish;
  }
  for (ecs::Entity e : world.filter().with<GateComponent>().build()) {
    static_cast<void>(e);
    ++gates;
  }
  const std::size_t before = bench::allocationCount();
  std::size_t frames = 0;
  for (auto _ : state) {
    steer();
    world.update(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["fish"] = static_cast<double>(fish);
  state.counters["gates"] = static_cast<double>(gates);
  runtime->quit();
  tween::tweens().killAll();
  runtime.reset();
  input::resetCurrent();
  setFishWorkerCount(0);
  setStore(nullptr);
}
BENCHMARK(wholeSea)->Name("game/frame_whole_sea")->Unit(benchmark::kMillisecond);

}  // namespace
