/*
 * Runs the game without a window for a set number of fixed frames and prints a summary whose
 * digests let two runs be compared. The command's callback hands the parsed options to runSim,
 * which either passes them on to the playtest or steps the runtime itself. HeadlessSetup installs
 * the process-wide store, ad service, worker count and device clock, so it must exist before the
 * runtime and outlive it. After each frame the clock advances by that frame's time and a watch
 * looks for a scene load that failed, which ends the run early. The quit hooks run before the
 * summary, so the saved state includes what they write.
 */
#include <fmt/format.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "app/analytics_setup.hpp"
#include "app/commands.hpp"
#include "app/playtest.hpp"
#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/transform.hpp"
#include "engine/store/device_store.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_moving_system.hpp"
#include "game/state/boot_loader.hpp"
#include "game/state/loading_screen.hpp"
#include "game/state/markers.hpp"

namespace dh::app {

namespace {

// Far beyond any useful run (about six months of game time) and far from the integer's end.
constexpr long maxFrames = 1'000'000'000;
// At 1/60 s a frame this is 600,000,000 frames, so a length given in seconds also stays below
// maxFrames.
constexpr double maxSeconds = 10'000'000.0;
// Far more threads than the fish movement can use; beyond it the number is a typing mistake.
constexpr long maxWorkers = 1024;

struct SimOptions {
  long frames = 600;  // 0: load the scene and run no frame
  double seconds = 0.0;
  // The two flags record that an option was typed, which its value cannot show: frames holds 600
  // either way.
  bool framesGiven = false;
  bool secondsGiven = false;
  std::uint64_t seed = 1;
  std::string content;
  bool noSave = false;
  PlaytestOptions playtest;
  // One: the sea near the boat holds a few hundred fish, which one thread moves faster than a pool
  // whose wake-ups cost more than the work (docs/jobs.md).
  int workers = 1;
  std::optional<double> startTime;
};

// FNV-1a over bytes: a short fingerprint that two runs can be compared by.
struct Digest {
  std::uint64_t h = 14695981039346656037ull;
  void bytes(const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    // The multiplication wraps modulo 2^64, which unsigned arithmetic defines. Each step depends
    // on the one before, so the order of the bytes counts.
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the object's bytes as they lie in memory, so a type with padding must not be passed:
  // equal values could then differ. Equal floats with different bits, 0.0 and -0.0, also give
  // different digests.
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof(v));
  }
  // The length goes first to keep neighbouring texts apart: "ab" then "c" would otherwise hash
  // like "a" then "bc".
  void text(std::string_view t) {
    value(t.size());
    bytes(t.data(), t.size());
  }
};

// Every stored key with its type and value, in key order.
template <class Map>
std::uint64_t storeDigest(const Map& values) {
  // Sorting makes the digest independent of the order in which the store's map iterates. The
  // entries borrow keys and values from that map, so it must not change while this runs.
  std::map<std::string_view, const StoreValue*> sorted;
  for (const auto& [key, v] : values) sorted.emplace(key, &v);
  Digest d;
  for (const auto& [key, v] : sorted) {
    d.text(key);
    // The type's index separates values with equal bits: the integer 1065353216 and the float 1.0
    // are the same four bytes.
    d.value(v->index());
    if (const auto* i = std::get_if<std::int32_t>(v)) d.value(*i);
    if (const auto* f = std::get_if<float>(v)) d.value(std::bit_cast<std::uint32_t>(*f));
    if (const auto* t = std::get_if<std::string>(v)) d.text(*t);
  }
  return d.h;
}

// A store of another kind gives 0, which means no digest was taken. An empty store of a known kind
// gives the digest's starting value instead.
std::uint64_t storeDigest(const KeyValueStore& s) {
  if (const auto* memory = dynamic_cast<const MemoryStore*>(&s)) return storeDigest(memory->values());
  if (const auto* device = dynamic_cast<const DeviceStore*>(&s)) return storeDigest(device->values());
  return 0;
}

struct FishSummary {
  int fish = 0;
  int living = 0;
  std::uint64_t digest = 0;  // every fish's pose, velocity and health, in entity order
};

// The digest also covers fish without the active marker, and a fish without a transform still adds
// its velocity and health. It depends on the order of the visit, so the same fish met in another
// order give another number.
FishSummary fishSummary(ecs::World& world) {
  FishSummary out;
  Digest d;
  ecs::Filter all = world.filter().with<game::FishComponent>().build();
  world.each<game::FishComponent>(all, [&](ecs::Entity e, game::FishComponent& fish) {
    ++out.fish;
    if (world.has<game::ActiveMarker>(e)) ++out.living;
    if (fish.transform != nullptr) {
      d.value(fish.transform->position());
      d.value(fish.transform->rotation());
    }
    d.value(fish.currentVelocity);
    d.value(fish.currentHealth);
  });
  out.digest = d.h;
  return out;
}

// Walks the tree depth first and adds to the state: the first failed operation found is kept, and
// one unfinished operation is enough to count as loading. A boot loader counts even on an inactive
// object, a loading screen only while it is active in the hierarchy. The failed pointer is
// borrowed from the boot loader's list.
void lookAtBoot(const SceneObject& object, BootState& state) {
  if (const auto* boot = object.behaviour<game::BootLoader>())
    for (const auto& op : boot->operations) {
      if (op == nullptr) continue;
      if (op->failed() && state.failed == nullptr) state.failed = op.get();
      if (!op->isDone()) state.loading = true;
    }
  if (object.behaviour<game::LoadingScreen>() != nullptr && object.activeInHierarchy()) state.loading = true;
  for (const Transform* child : object.transform().children()) lookAtBoot(child->object(), state);
}

}  // namespace

BootState bootState(const SceneGraph& graph) {
  BootState state;
  for (const Transform* root : graph.roots()) lookAtBoot(root->object(), state);
  return state;
}

HeadlessSetup::HeadlessSetup(bool noSave, int workers, std::optional<double> startTime) {
  if (noSave) {
    storage_ = std::make_unique<MemoryStore>();
  } else {
    try {
      storage_ = DeviceStore::open(defaultStoreFile(dataDirectory()));
    } catch (const std::exception& e) {
      // Thrown before any global is set, which matters because the destructor does not run for a
      // constructor that throws.
      throw UsageError(e.what());
    }
  }
  setStore(storage_.get());
  startAdService(true);
  game::setFishWorkerCount(workers);
  // The clock follows the game's own time, from `startTime` or from the system's present second:
  // spawners' refills, baits, mines and timed gates then count game seconds however busy the
  // machine is, so that a seed plays the same run under any load.
  const double start = startTime ? *startTime : std::floor(Clock::device().unixSeconds());
  Clock::device().setUtcNow(DateTime::fromUnixSeconds(start));
}

// The store is unset here because storage_ is freed only after this body ends, so the global never
// points at a destroyed store.
HeadlessSetup::~HeadlessSetup() {
  stopAdService();
  Clock::device().useSystemTime();
  setStore(nullptr);
}

const SceneLoadOperation* failedSceneLoad(const SceneGraph& graph) {
  return bootState(graph).failed;
}

// The graph is walked only when the count of finished loads has changed, which keeps the call
// cheap enough for each frame. A failure is therefore returned once, and the next call gives null
// until another load finishes, so the caller must keep the result.
const SceneLoadOperation* FailedLoadWatch::check(const SceneManager& scenes) {
  if (scenes.finishedLoadCount() == seen_) return nullptr;
  seen_ = scenes.finishedLoadCount();
  return failedSceneLoad(scenes.graph());
}

void reportFailedScene(const SceneLoadOperation& failed) {
  // The loader's message starts with the file's path.
  std::fprintf(stderr, "deephaul: scene \"%s\" did not load: %s\n", failed.scenePath().c_str(),
               failed.error().c_str());
}

namespace {

// Options that contradict each other or lie out of range are refused before the store is opened or
// a scene loaded.
void runSim(const SimOptions& o) {
  if (o.framesGiven && o.secondsGiven) throw UsageError("give --frames or --seconds, not both");
  if (!o.playtest.enabled && (!o.playtest.report.empty() || !o.playtest.chart.empty()))
    throw UsageError("--report and --chart go with --playtest");
  if (o.playtest.enabled) {
    if (o.framesGiven) throw UsageError("--playtest runs for --seconds S (default 600), not --frames");
    if (!(o.seconds >= 0.0 && o.seconds <= maxSeconds))
      throw UsageError(fmt::format("--seconds must be a number from 0 to {:.0f}", maxSeconds));
    PlaytestRun run;
    // A typed --seconds 0 stays 0; only a missing option becomes 600.
    run.seconds = o.secondsGiven ? o.seconds : 600.0;
    run.seed = o.seed;
    run.content = o.content.empty() ? contentDirectory() : std::filesystem::path(o.content);
    run.noSave = o.noSave;
    run.workers = o.workers;
    run.startTime = o.startTime;
    runPlaytest(o.playtest, run);
    return;
  }
  if (o.frames < 0 || o.frames > maxFrames)
    throw UsageError("--frames must be a whole number from 0 to " + std::to_string(maxFrames));
  // Written so that NaN fails it too.
  if (!(o.seconds >= 0.0 && o.seconds <= maxSeconds))
    throw UsageError(fmt::format("--seconds must be a number from 0 to {:.0f}", maxSeconds));
  std::filesystem::path content = o.content.empty() ? contentDirectory() : std::filesystem::path(o.content);
  checkGameContent(content);

  // Declared before the runtime and the analytics, so it is destroyed after them and they can
  // still use the store while they shut down.
  const HeadlessSetup setup(o.noSave, o.workers, o.startTime);

  registerContentTypes();

  RuntimeOptions options;
  options.contentDirectory = content;
  options.seed = o.seed;
  Runtime runtime(options);
  const AnalyticsSetup analytics(runtime, content, o.noSave);
  setSplashScreenFinished(true);

  // Rounds to the nearest whole frame: at 1/60 s, 0.99 s is 59.4 steps and runs 59 frames.
  const long frames = o.secondsGiven ? std::lround(o.seconds / options.fixedStep) : o.frames;

  auto started = std::chrono::steady_clock::now();
  try {
    // Only a failure thrown by this call becomes a usage error; one recorded by a boot loader's
    // operation is found by the watch in the loop.
    runtime.scenes().loadScene("boot");
  } catch (const SceneLoadError& e) {
    throw UsageError(e.what());
  }
  std::optional<long> loadedAt;
  bool sawLoad = false;
  // Null when no global has this name; the run then goes on and the summary says the main scene is
  // not loaded yet.
  auto* onLoad = runtime.world().globals().findByName("OnLoadMainScene");
  const SceneLoadOperation* failed = nullptr;
  FailedLoadWatch loads;
  for (long i = 0; i < frames && failed == nullptr; ++i) {
    runtime.step();
    // Advanced after the step, by the frame just played. The unscaled time keeps the clock moving
    // when the game slows or pauses its own time.
    Clock::device().advance(time().unscaledDeltaTime);
    if (!sawLoad && onLoad != nullptr && onLoad->isPublished()) {
      sawLoad = true;
      // Counted from one: a load published during the first step gives frame 1.
      loadedAt = i + 1;
    }
    failed = loads.check(runtime.scenes());
  }
  runtime.quit();
  // The run ends as the window does: what waits for the quit (the bank's quit time) is saved.
  platform::quitHooks().run();
  // A scene that did not load is a broken game, whatever the loading screen made of it.
  if (failed != nullptr) {
    reportFailedScene(*failed);
    // No summary is printed for a failed run, though the quit hooks have already run.
    exitCode() = 1;
    return;
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("frames        %lld\n", static_cast<long long>(time().frameCount));
  std::printf("game seconds  %.3f\n", time().time);
  std::printf("scenes        %zu\n", runtime.scenes().scenes().size());
  std::printf("objects       %zu\n", runtime.graph().objectCount());
  std::printf("entities      %zu\n", runtime.world().entityCount());
  if (loadedAt)
    std::printf("main scene    loaded at frame %ld\n", *loadedAt);
  else
    std::printf("main scene    not loaded yet\n");
  const FishSummary fish = fishSummary(runtime.world());
  std::printf("fish          %d living of %d\n", fish.living, fish.fish);
  std::printf("fish state    %016llx\n", static_cast<unsigned long long>(fish.digest));
  std::printf("saved state   %016llx\n", static_cast<unsigned long long>(storeDigest(store())));
  // Shows the core count when 0 was asked for; the standard library may itself report 0 where it
  // cannot tell.
  std::printf("workers       %d\n",
              o.workers == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : o.workers);
  std::printf("wall time     %.3f s\n", wall);
}

}  // namespace

void addSimCommand(CLI::App& app) {
  // Static because the parser keeps references to these fields and the callback reads them after
  // this function has returned.
  static SimOptions options;
  CLI::App* sim = app.add_subcommand("sim", "play the scene headless and print a summary");
  CLI::Option* frames = sim->add_option(
      "--frames", options.frames,
      fmt::format(
          "frames to run at 1/60 s, from 0 to {} (default 600; 0: start up and stop before the first frame)",
          maxFrames));
  frames->type_name("N")->check(wholeNumber("--frames", 0, maxFrames));
  CLI::Option* seconds = sim->add_option(
      "--seconds", options.seconds,
      fmt::format("game seconds to run instead of --frames, from 0 to {:.0f} (rounded to whole frames; "
                  "default with --playtest: 600)",
                  maxSeconds));
  seconds->type_name("S")->check(finiteNumber("--seconds", 0.0, maxSeconds, fmt::format("a number from 0 to {:.0f}", maxSeconds)));
  sim->add_option("--seed", options.seed, "seed of the random source, from 0 to 2^64 - 1 (default 1)")
      ->type_name("N")
      ->check(seedNumber("--seed"));
  sim->add_option("--content", options.content,
                  "content folder (default: $DEEPHAUL_CONTENT, else the game's content/)")
      ->type_name("DIR")
      ->check(nonEmptyPath("--content"));
  sim->add_option("--workers", options.workers,
                  fmt::format("worker threads of the fish movement, from 0 to {} (0: one per core; default 1)",
                              maxWorkers))
      ->type_name("N")
      ->check(wholeNumber("--workers", 0, maxWorkers));
  sim->add_option("--start-time", options.startTime,
                  fmt::format("start the device clock at these seconds since 1970 (UTC), from {:.0f} (the year "
                              "1) to {:.0f} (the end of 9999; default: now); it follows the game's time",
                              firstClockSecond, lastClockSecond))
      ->type_name("S")
      ->check(finiteNumber("--start-time", firstClockSecond, lastClockSecond,
                           fmt::format("seconds since 1970 from {:.0f} to {:.0f} (the years 1 to 9999)",
                                       firstClockSecond, lastClockSecond)));
  sim->add_flag("--no-save", options.noSave, "keep the progress in memory only");
  addAdsOption(*sim);
  addPlaytestOptions(*sim, options.playtest);
  sim->callback([frames, seconds] {
    // Counting occurrences catches a typed default too: --frames 600 --seconds 10 is refused
    // although 600 is the default.
    options.framesGiven = frames->count() > 0;
    options.secondsGiven = seconds->count() > 0;
    runSim(options);
  });
}

}  // namespace dh::app
