// Cast batches of the fish movement: 512 rays from the boat to the fish and 512 circle casts from the
// fish towards their targets, over a sea of 1,000 colliders.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/jobs/job_system.hpp"
#include "engine/physics/physics_world.hpp"

namespace {

using namespace dh::physics;

struct CastSea {
  PhysicsWorld world;
  std::vector<RayCastCommand> rays;
  std::vector<CircleCastCommand> circles;
  // The jobs write their hits into these buffers, so each has one slot per command: 512, like the
  // loop that fills rays and circles.
  std::vector<RayHit> rayHits = std::vector<RayHit>(512);
  std::vector<RayHit> circleHits = std::vector<RayHit>(512);

  CastSea() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> sea(-600, 600), size(1, 12), turn(0, 6.28f), unit(0, 1);
    for (int i = 0; i < 1000; ++i) {
      ColliderDesc d;
      d.position = {sea(rng), sea(rng)};
      d.angle = turn(rng);
      d.layer = 10;
      switch (i % 4) {
        case 0:
          d.shape = CircleShape{size(rng)};
          break;
        case 1:
        case 2:
          d.shape = BoxShape{{size(rng), size(rng)}};
          break;
        default: {
          float r = size(rng);
          d.shape =
              PolygonShape{{{-r, -r}, {r, -r * 0.5f}, {r * 0.8f, r}, {-r * 0.6f, r * 0.9f}, {-r * 1.1f, 0}}};
        }
      }
      if (i % 25 == 0) {  // a few trigger zones (bases, structures) that the casts must skip
        // The shape picked above is replaced: 40 of the 1,000 colliders become trigger circles on
        // layer 0, which leaves 960 solid ones on layer 10.
        d.shape = CircleShape{size(rng) * 2};
        d.isTrigger = true;
        d.layer = 0;
      }
      world.create(d);
    }
    glm::vec2 boat{0, 0};
    for (int i = 0; i < 512; ++i) {
      // The square root spreads the fish evenly over the disc's area: a draw of 0.25 gives r = 50,
      // so about a quarter of the fish lie within half the radius, which is a quarter of the area.
      float a = turn(rng), r = 100 * std::sqrt(unit(rng));
      glm::vec2 fish = boat + glm::vec2(std::cos(a), std::sin(a)) * r;
      // 1024 is bit 10 alone, matching the layer 10 given to the solid colliders above.
      rays.push_back({boat, fish - boat, r, 1024});
      float b = turn(rng);
      circles.push_back({fish, 2, {std::cos(b), std::sin(b)}, 5 + 35 * unit(rng), 1024});
    }
  }

  void run(dh::jobs::JobSystem& jobs) {
    auto r = world.scheduleRayCasts(jobs, rays, rayHits, 32);
    // The circle casts depend on the ray casts' handle, so waiting for c alone covers both
    // batches.
    auto c = world.scheduleCircleCasts(jobs, circles, circleHits, 32, std::span(&r, 1));
    jobs.wait(c);
  }
};

// Built on first use and shared by both registered benchmarks, so they cast over the same
// colliders and the building stays out of the timed loop.
CastSea& sea() {
  static CastSea s;
  return s;
}

void castBatch(benchmark::State& state, int workers) {
  dh::jobs::JobSystem jobs(workers);
  CastSea& s = sea();
  for (auto _ : state) {
    s.run(jobs);
    benchmark::DoNotOptimize(s.circleHits.data());
  }
  int hits = 0;
  for (const RayHit& h : s.rayHits) hits += h.hit();
  for (const RayHit& h : s.circleHits) hits += h.hit();
  state.counters["hits"] = hits;
  state.counters["workers"] = jobs.workerCount();
  if (workers != 1) {
    // Baseline of the same batch on one worker, measured in this run.
    dh::jobs::JobSystem one(1);
    auto start = std::chrono::steady_clock::now();
    constexpr int kRounds = 300;
    // Both loops run outside the timed one, over the same sea, first on one worker and then on the
    // workers under test: 0.6 ms against 0.2 ms a batch gives a speedup of 3.
    for (int i = 0; i < kRounds; ++i) s.run(one);
    double oneWorker =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) s.run(jobs);
    double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
    state.counters["speedup"] = oneWorker / all;
  }
}

BENCHMARK_CAPTURE(castBatch, one, 1)->Name("physics/cast_batch_512")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(castBatch, all, 0)
    ->Name("physics/cast_batch_512_all_workers")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
