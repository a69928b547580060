/*
 * Measures how long SceneGraph::instantiate takes to copy a ten-object template whose root holds
 * three providers with pointer fields. benchTypes() registers those providers under the names the
 * JSON uses, loadSceneFromText turns the JSON into the template, and the timed loop copies it over
 * and over. Every 256 copies the clock is paused and the scene emptied, so the cost of clearing
 * stays out of the figure.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"

namespace {

struct BenchHealth {
  float health = 10.0f;
  dh::Transform* transform = nullptr;
};
struct BenchMover {
  float speed = 1.0f;
  dh::SceneObject* target = nullptr;
};
struct BenchSound {
  dh::SoundSource* sound = nullptr;
};

// The lambda runs once, on the first call, and later calls share the same registry. The type and
// field names here must match the keys in the benchmark's JSON.
dh::SceneTypes& benchTypes() {
  static dh::SceneTypes types = [] {
    dh::SceneTypes t;
    t.provider<BenchHealth>("HealthProvider")
        .field("health", &BenchHealth::health)
        .field("transform", &BenchHealth::transform);
    t.provider<BenchMover>("MoverProvider")
        .field("speed", &BenchMover::speed)
        .field("target", &BenchMover::target);
    t.provider<BenchSound>("SoundProvider").field("sound", &BenchSound::sound);
    return t;
  }();
  return types;
}

// A template of 10 objects (a root and 9 children) with 3 providers that refer into the template.
void instantiateTemplate(benchmark::State& state) {
  dh::ecs::World world;
  dh::SceneGraph graph(&world, &benchTypes());
  dh::SceneManager scenes(graph, &world);
  std::string children;
  // Only the first child goes without a leading comma. The names run from "Part 0" to "Part 8",
  // and the providers' paths below rely on 0, 3 and 8 being there.
  for (int i = 0; i < 9; ++i)
    children += std::string(i ? "," : "") + R"({"name": "Part )" + std::to_string(i) + R"(", "position": [)" +
                std::to_string(i) +
                R"(, 0, 0], "components": [{"type": "Visual"}, {"type": "SoundSource"}]})";
  scenes.loadSceneFromText("bench.json", R"({"templates": [{"name": "Bot", "components": [
      {"type": "HealthProvider", "health": 5, "transform": "Bot/Part 0"},
      {"type": "MoverProvider", "speed": 2, "target": "Bot/Part 8"},
      {"type": "SoundProvider", "sound": "Bot/Part 3"}],
      "children": [)" + children + R"(]}]})");
  // This reference is used again after each clearing, so the template has to outlive the
  // destruction of the scene's roots.
  const dh::SceneObject& bot = *graph.findTemplate("Bot");
  int made = 0;
  for (auto _ : state) {
    dh::SceneObject& copy = graph.instantiate(bot, {1, 0, 1}, glm::quat(1, 0, 0, 0));
    benchmark::DoNotOptimize(&copy);
    // Keep the scene small: clear every 256 copies (outside the timed part).
    if (++made == 256) {
      state.PauseTiming();
      // Walks a copy of the root list, so the loop does not depend on the graph's own list staying
      // unchanged while objects are destroyed.
      for (dh::Transform* root : std::vector<dh::Transform*>(graph.roots().begin(), graph.roots().end()))
        graph.destroy(root->object());
      graph.flushDestroyed();
      world.commit();
      made = 0;
      state.ResumeTiming();
    }
  }
  // One root plus the nine children built above; change it together with that loop.
  state.counters["objects_per_copy"] = 10;
}

}  // namespace

BENCHMARK(instantiateTemplate)->Name("scene/instantiate_template");
