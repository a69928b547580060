#include <benchmark/benchmark.h>

#include "ecs/world.hpp"

namespace {

using dh::ecs::Entity;
using dh::ecs::World;

struct Position {
  float x = 0;
  float y = 0;
};
struct Velocity {
  float x = 1;
  float y = 0.5f;
};
struct CatchingMarker {};

constexpr int kEntities = 1'000'000;

// `count` moving entities (a million unless told); `loop` runs one pass over them.
template <class Loop>
void runMovingEntities(benchmark::State& state, Loop loop, int count = kEntities) {
  World world;
  for (int i = 0; i < count; ++i) {
    Entity e = world.create();
    world.add<Position>(e);
    world.add<Velocity>(e, {static_cast<float>(i % 7), 1});
  }
  dh::ecs::Filter moving = world.filter().with<Position, Velocity>().build();
  world.commit();
  for (auto _ : state) {
    loop(world, moving);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_entity"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void moveAll(World& world, const dh::ecs::Filter& moving) {
  world.each<Position, Velocity>(moving, [](Entity, Position& p, const Velocity& v) {
    p.x += v.x * 0.016f;
    p.y += v.y * 0.016f;
  });
}

void iterateFilter2c(benchmark::State& state) {
  runMovingEntities(state, moveAll);
}
BENCHMARK(iterateFilter2c)->Name("ecs/iterate_filter_2c")->Unit(benchmark::kMillisecond);

// A tenth of the entities: the data fits the caches, so the loop's own cost shows.
void iterateFilter2c100k(benchmark::State& state) {
  runMovingEntities(state, moveAll, 100'000);
}
BENCHMARK(iterateFilter2c100k)->Name("ecs/iterate_filter_2c_100k")->Unit(benchmark::kMicrosecond);

// The same pass through range-for and World::get (liveness check per access), for comparison.
void iterateFilter2cWorldGet(benchmark::State& state) {
  runMovingEntities(state, [](World& world, const dh::ecs::Filter& moving) {
    for (Entity e : moving) {
      Position& p = world.get<Position>(e);
      const Velocity& v = world.get<Velocity>(e);
      p.x += v.x * 0.016f;
      p.y += v.y * 0.016f;
    }
  });
}
BENCHMARK(iterateFilter2cWorldGet)->Name("ecs/iterate_filter_2c_world_get")->Unit(benchmark::kMillisecond);

void addRemoveMarkerCommit(benchmark::State& state) {
  World world;
  // A world of some size with filters that the marker concerns, as in the game.
  for (int i = 0; i < 10'000; ++i) world.add<Position>(world.create());
  Entity fish = world.create();
  world.add<Position>(fish);
  dh::ecs::Filter catching = world.filter().with<Position, CatchingMarker>().build();
  dh::ecs::Filter free = world.filter().with<Position>().without<CatchingMarker>().build();
  world.commit();
  for (auto _ : state) {
    world.add<CatchingMarker>(fish);
    world.commit();
    world.remove<CatchingMarker>(fish);
    world.commit();
  }
  benchmark::DoNotOptimize(catching.size() + free.size());
  state.counters["ns_per_pair"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(addRemoveMarkerCommit)->Name("ecs/add_remove_marker_commit");

}  // namespace
