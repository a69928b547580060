// The navigation mesh of a 1,200 x 1,200 sea with 200 obstacles, and path queries across it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/nav/nav_mesh.hpp"

namespace {

using namespace dh::nav;

// The generator's seed is fixed, so every call returns the same sea and both benchmarks below work
// on the same obstacles. Centres reach 580 and sizes 30, so an obstacle can stick out past the
// border at 600.
SeaInput bigSea() {
  SeaInput sea;
  sea.min = {-600, -600};
  sea.max = {600, 600};
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> at(-580, 580), size(4, 30), turn(0, 6.28f);
  for (int i = 0; i < 200; ++i) {
    glm::vec2 c{at(rng), at(rng)};
    float s = size(rng);
    switch (i % 3) {
      case 0:
        sea.obstacles.push_back(CircleObstacle{c, s});
        break;
      case 1:
        sea.obstacles.push_back(BoxObstacle{c, {s, s * 0.4f}, turn(rng)});
        break;
      default: {
        PolygonObstacle p;
        // Six corners 1.047 rad (a sixth of a turn) apart make a regular hexagon whose corners lie
        // s from the centre.
        for (int k = 0; k < 6; ++k) {
          float a = static_cast<float>(k) * 1.047f;
          p.points.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * s);
        }
        sea.obstacles.push_back(p);
      }
    }
  }
  return sea;
}

void buildSea(benchmark::State& state) {
  SeaInput sea = bigSea();
  NavMesh mesh;
  for (auto _ : state) mesh.build(sea, NavSettings{2.0f, 1.0f});
  state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(buildSea)->Name("nav/build_sea")->Unit(benchmark::kMillisecond)->Iterations(5);

void pathQuery(benchmark::State& state) {
  NavMesh mesh;
  mesh.build(bigSea(), NavSettings{2.0f, 1.0f});
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> at(-590, 590);
  std::vector<std::pair<glm::vec3, glm::vec3>> trips;
  // Only pairs joined by a complete path are kept, so the timed loop measures searches that reach
  // their goal. It draws until 256 are found, which needs a sea with connected water.
  while (trips.size() < 256) {
    glm::vec3 a{at(rng), 0, at(rng)}, b{at(rng), 0, at(rng)};
    if (mesh.findPath(a, b).status == PathStatus::complete) trips.emplace_back(a, b);
  }
  NavPath path;
  std::size_t i = 0;
  double length = 0;
  for (auto _ : state) {
    // The trips are taken in turn and start over after the 256th, with one path object used again
    // for each query.
    const auto& [a, b] = trips[i++ % trips.size()];
    mesh.findPath(a, b, path);
    length += path.length();
    benchmark::DoNotOptimize(path.corners.data());
  }
  state.counters["avg_length"] = length / static_cast<double>(state.iterations());
}
BENCHMARK(pathQuery)->Name("nav/path_query")->Unit(benchmark::kMicrosecond);

}  // namespace
