// The device's number culture, asked for by every number text the player sees (several a frame):
// read from the environment once, then a plain return.
#include <benchmark/benchmark.h>

#include "engine/core/culture.hpp"
#include "engine/core/number_text.hpp"

namespace {

void cultureCurrent(benchmark::State& state) {
  dh::Culture::resetCurrent();
  for (auto _ : state) benchmark::DoNotOptimize(&dh::Culture::current());
}
BENCHMARK(cultureCurrent)->Name("core/culture_current")->Unit(benchmark::kNanosecond);

// A shown number in the device's culture, as a price or a wallet text is written.
void formatInCurrentCulture(benchmark::State& state) {
  dh::Culture::resetCurrent();
  double value = 1234.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dh::formatGeneral(value, 3));
    value += 1.0;
  }
}
BENCHMARK(formatInCurrentCulture)->Name("core/format_general_current_culture")->Unit(benchmark::kNanosecond);

}  // namespace
