/*
 * Measures one TweenManager update at 60 frames a second with 10,000 looping tweens running:
 * moves, scales and plain floats, in about equal parts. The tweens write straight into three local
 * vectors, and the allocations made during the timed updates are counted as well.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_count.hpp"
#include "engine/tween/tween_manager.hpp"

namespace {

void update10k(benchmark::State& state) {
  constexpr int count = 10000;
  dh::tween::TweenManager m;
  m.reserve(count);
  // Each tween is given the address of an element, so these vectors must not grow once the tweens
  // exist.
  std::vector<glm::vec3> positions(count / 3, glm::vec3(0.0f));
  std::vector<glm::vec3> scales(count / 3, glm::vec3(1.0f));
  // Takes the remainder of the division: 3333 moves, 3333 scales and 3334 floats make exactly
  // 10,000.
  std::vector<float> values(count - 2 * (count / 3), 0.0f);
  int ends = 0;
  for (std::size_t i = 0; i < positions.size(); ++i)
    m.move(&positions[i], glm::vec3(10.0f, 0.0f, 5.0f), 2.0f)
        .setLoops(-1, dh::tween::LoopType::Yoyo)
        .onComplete([&ends] { ++ends; });
  for (std::size_t i = 0; i < scales.size(); ++i)
    m.scale(&scales[i], 2.0f, 1.5f).setEase(dh::tween::Ease::OutBounce).setLoops(-1);
  for (std::size_t i = 0; i < values.size(); ++i)
    m.to(&values[i], 1.0f, 1.0f).setEase(dh::tween::Ease::InOutQuad).setLoops(-1, dh::tween::LoopType::Yoyo);
  m.update(0.0f, 0.0f);  // first frame starts them
  // Read after the tweens are made and started, so their setup is not charged to the frames.
  const std::size_t before = dh::bench::allocationCount();
  std::size_t frames = 0;
  for (auto _ : state) {
    m.update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(positions.data());
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(dh::bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["tweens"] = m.activeCount();
  benchmark::DoNotOptimize(ends);
}

}  // namespace

BENCHMARK(update10k)->Name("tween/update_10k")->Unit(benchmark::kMicrosecond);
