// The cost of the fish movement's chain of work without the work: three parallel jobs over 512 items
// and two dependent single jobs, scheduled and collected once per frame.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/jobs/job_system.hpp"

namespace {

void jobChain(benchmark::State& state) {
  dh::jobs::JobSystem jobs(static_cast<int>(state.range(0)));
  std::array<float, 512> data{};
  auto body = [&](int begin, int end) {
    for (int i = begin; i < end; ++i) data[static_cast<std::size_t>(i)] += 1.0f;
  };
  for (auto _ : state) {
    auto a = jobs.scheduleParallelFor(512, 32, body);
    auto b = jobs.schedule([&] { data[0] += 1.0f; }, {a});
    auto c = jobs.scheduleParallelFor(512, 32, body, {b});
    auto d = jobs.schedule([&] { data[1] += 1.0f; }, {c});
    auto e = jobs.scheduleParallelFor(512, 32, body, {b, d});
    jobs.wait(e);
  }
  benchmark::DoNotOptimize(data.data());
}
BENCHMARK(jobChain)->Name("jobs/fish_chain_overhead")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
