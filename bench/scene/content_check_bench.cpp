// Loading one scene file of N sibling objects, as `tools content check` and the game do: the time per
// object must stay flat as the file grows (a check among siblings that compares every pair would
// make a 50 MB file take hours).
#include <benchmark/benchmark.h>

#include <string>

#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"

namespace {

std::string siblingsScene(int count) {
  std::string text = R"({"scene": "big", "objects": [{"name": "Sea", "children": [)";
  for (int i = 0; i < count; ++i) {
    text += i ? "," : "";
    text += R"({"name": "Rock )" + std::to_string(i) + R"(", "position": [)" + std::to_string(i % 100) +
            ", 0, " + std::to_string(i / 100) +
            R"(], "components": [{"type": "Visual", "shape": "circle", "size": [1, 1], "color": "#808080ff"}]})";
  }
  return text + "]}]}";
}

void loadSiblings(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = siblingsScene(count);
  for (auto _ : state) {
    dh::ecs::World world;
    dh::SceneTypes types;
    dh::SceneGraph graph(&world, &types);
    dh::SceneManager scenes(graph, &world);
    benchmark::DoNotOptimize(&scenes.loadSceneFromText("big.json", text));
  }
  state.SetComplexityN(count);
  state.counters["objects"] = count;
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  // Flat across the sizes when loading is linear.
  state.counters["objects_per_s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(loadSiblings)
    ->Name("scene/content_check_siblings")
    ->RangeMultiplier(2)
    ->Range(10'000, 160'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
