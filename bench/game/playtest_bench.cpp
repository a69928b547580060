// A whole hour of play by the playtest bot on the game's content, the whole sea alive: the budget is
// 30 s of CPU time (every thread's) per game hour, of which the bot's own looking and clicking
// under 10 %. Reports wall and CPU seconds, the bot's share, the time per frame and the peak memory
// of the process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/playtest.hpp"

namespace {

void playtestHour(benchmark::State& state) {
  const std::filesystem::path report = std::filesystem::temp_directory_path() /
                                       ("deephaul_bench_playtest_" + std::to_string(::getpid()) + ".json");
  nlohmann::json r;
  for (auto _ : state) {
    dh::app::PlaytestOptions options;
    options.enabled = true;
    options.report = report.string();
    dh::app::PlaytestRun run;
    run.seconds = 3600.0;
    run.seed = 1;
    run.content = std::filesystem::path(DEEPHAUL_SOURCE_DIR) / "content";
    run.noSave = true;  // the progress stays in memory: a new game every time
    // One fish worker, as the frame's goals are set: more workers add their waiting to the CPU time.
    run.workers = 1;
    dh::app::runPlaytest(options, run);
    std::ifstream in(report);
    r = nlohmann::json::parse(in);
  }
  std::filesystem::remove(report);
  state.counters["us_per_frame"] = r.value("microsecondsPerFrame", 0.0);
  state.counters["peak_MB"] = r.value("peakMemoryMB", 0.0);
  state.counters["wall_s"] = r.value("wallSeconds", 0.0);
  const double cpu = r.value("cpuSeconds", 0.0);
  state.counters["cpu_s"] = cpu;
  state.counters["bot_cpu_pct"] = cpu > 0.0 ? 100.0 * r.value("botCpuSeconds", 0.0) / cpu : 0.0;
  state.counters["catches"] = r.value("catches", 0);
  state.counters["boat_level"] = r.value("boatLevel", 0);
  state.counters["zones"] = r.value("zonesReached", 0);
}
BENCHMARK(playtestHour)->Name("game/playtest_hour")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
