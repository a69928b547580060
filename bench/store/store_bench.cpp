// The store's costs that a frame pays: the end-of-frame commit and a read of a saved value. The
// file lives under $TMPDIR (default /tmp): point it at the disk the game will use, since a synced
// commit's figure is mostly that disk's sync.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/device_store.hpp"

namespace {

constexpr int keyCount = 500;

class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "deephaul-store-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  [[nodiscard]] std::filesystem::path file() const { return path_ / "store.db"; }

 private:
  std::filesystem::path path_;
};

std::vector<std::string> keys() {
  std::vector<std::string> made;
  for (int i = 0; i < keyCount; ++i) made.push_back("FishCaught_" + std::to_string(i));
  return made;
}

void commit500DirtyKeys(benchmark::State& state) {
  BenchDir dir;
  const auto names = keys();
  auto store = dh::DeviceStore::open(dir.file());
  for (const auto& k : names) store->setInt(k, 0);
  store->commit();
  std::int32_t value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++value;
    for (const auto& k : names) store->setInt(k, value);
    state.ResumeTiming();
    store->commit();
  }
  if (store->dirty()) state.SkipWithError("the commit failed");
}
BENCHMARK(commit500DirtyKeys)->Name("store/commit_500_dirty_keys")->Unit(benchmark::kMillisecond);

// A sailing frame's end: ten saved values changed (fuel, position, cargo, a wallet, timers) and the
// frame loop's endFrame(), with the store's own sync every couple of seconds counted in as it comes.
void frameCommitSmall(benchmark::State& state) {
  BenchDir dir;
  const auto names = keys();
  auto store = dh::DeviceStore::open(dir.file());
  for (const auto& k : names) store->setInt(k, 0);
  store->commit();
  std::int32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (std::size_t i = 0; i < 10; ++i) store->setInt(names[i * 37], value);
    store->endFrame();
  }
  if (store->dirty()) state.SkipWithError("the commit failed");
}
BENCHMARK(frameCommitSmall)->Name("store/frame_commit_small")->Unit(benchmark::kMicrosecond)->UseRealTime();

void readCached(benchmark::State& state) {
  BenchDir dir;
  const auto names = keys();
  auto store = dh::DeviceStore::open(dir.file());
  for (int i = 0; i < keyCount; ++i) store->setInt(names[static_cast<std::size_t>(i)], i);
  store->commit();
  // Different keys in turn, as a frame reads many saved values, not one over and over.
  std::vector<std::string_view> order(names.begin(), names.end());
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->getInt(order[next]));
    next = next + 1 == order.size() ? 0 : next + 1;
  }
}
BENCHMARK(readCached)->Name("store/read_cached");

}  // namespace
