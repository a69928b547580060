// ui/fit_text_200: fitting 200 labels to their boxes, as a frame of the shop draws them: most fit as
// they are, one in five needs wrapping and one in ten shrinking. The fit runs on widths measured
// once, so this is the whole price the fitting adds to a frame's text drawing.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/ui/text_fit.hpp"

namespace {

using namespace dh;

void fitText200(benchmark::State& state) {
  struct Label {
    std::vector<ui::FitWord> words;
    float width, height;
  };
  std::vector<Label> labels;
  for (int i = 0; i < 200; ++i) {
    Label l;
    const int words = 1 + i % 6;
    for (int w = 0; w < words; ++w) l.words.push_back({40.0f + static_cast<float>((i * 7 + w * 13) % 50), false});
    l.width = i % 10 == 0 ? 120.0f : (i % 5 == 0 ? 200.0f : 400.0f);
    l.height = i % 5 == 0 ? 90.0f : 45.0f;
    labels.push_back(std::move(l));
  }
  float sum = 0.0f;
  for (auto _ : state) {
    for (const Label& l : labels) sum += ui::fitText(l.words, 40.0f, l.width, l.height).scale;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns_per_label"] =
      benchmark::Counter(200.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(fitText200)->Name("ui/fit_text_200")->Unit(benchmark::kMicrosecond);
