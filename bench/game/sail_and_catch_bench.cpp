// The real main scene with the boat sailing in a slow circle while its eight rods wear down eight
// fish that keep pace with it, among 500 fish in play.
// game/frame_sail_and_catch: one frame of the world's systems (every system the scenes list: the
// boat's, the rods', the catching's, the base's, the display's and the other scenes').
// game/frame_sail_and_catch_full: the whole runtime step around them (physics with 500 fish
// triggers, tweens, scene behaviours, the fish drift).
// The allocations left in a sailing frame are the framework's saving of the two saved globals that
// change every frame (fuel and the boat's position): their key, text form and store entry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "alloc_count.hpp"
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
  RuntimeOptions options;
  options.contentDirectory = DEEPHAUL_SOURCE_DIR "/content";
  auto runtime = std::make_unique<Runtime>(options);
  runtime->scenes().loadScene("boot");
  ecs::World& world = runtime->world();
  SceneGraph& graph = runtime->graph();
  SceneObject* boatObject = nullptr;
  for (int i = 0; i < 600; ++i) {
    runtime->step();
    boatObject = graph.find("Boat");
    if (boatObject != nullptr && world.has<InitializedMarker>(boatObject->entity())) break;
  }
  if (boatObject == nullptr || !world.has<InitializedMarker>(boatObject->entity())) {
    state.SkipWithError("the main scene did not come to life");
    return;
  }
  // Eight rods, one per fish.
  (*Variables::instance->statCurrentLevel.find(buy_types::StatType::crewSize))->setValue(8);
  (*Variables::instance->statCurrentLevel.find(buy_types::StatType::teamBuilding))->setValue(1);

  // The school's fish become the eight being caught (never worn out) and two far ones; 490 more
  // swim far off, in play and close, so the catching walks 500 fish every frame.
  std::vector<FishComponent*> caught;
  std::vector<Transform*> caughtAt;
  SceneObject* school = graph.find("FishSchool");
  SceneObject* first = graph.find("FishSchool/Fish 1");
  for (int i = 0; i < 490; ++i) {
    const float a = static_cast<float>(i) * 0.0128f;
    graph.instantiate(*first, {std::cos(a) * 900.0f, 0.0f, std::sin(a) * 900.0f}, glm::quat(1, 0, 0, 0),
                      &school->transform());
  }
  runtime->step();
  int n = 0;
  for (ecs::Entity e : world.filter().with<FishComponent>().build()) {
    FishComponent& fish = world.get<FishComponent>(e);
    if (n < 8 && fish.transform != nullptr && fish.transform->position().z < 200.0f) {
      fish.health = fish.currentHealth = 1e9f;
      fish.minTimeCatching = 1e6f;
      caught.push_back(&fish);
      caughtAt.push_back(fish.transform);
      ++n;
    } else if (fish.transform != nullptr && fish.transform->position().z < 200.0f) {
      fish.transform->setPosition({-600.0f, 0.0f, 600.0f});
    }
  }
  auto& fuel = requiredGlobal<FloatVariable>(world, "boatCurrentFuel");
  BoatComponent& boat = world.get<BoatComponent>(boatObject->entity());
  float angle = 0.0f;
  std::size_t fishInPlay = 0;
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
  for (ecs::Entity e : world.filter().with<FishComponent, ActiveMarker>().build()) {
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
