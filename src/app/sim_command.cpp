#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/commands.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/store/device_store.hpp"
#include "game/state/boot_loader.hpp"
#include "game/state/loading_screen.hpp"

namespace dh::app {

namespace {

// Far beyond any useful run (about six months of game time) and far from the integer's end.
constexpr long maxFrames = 1'000'000'000;
constexpr double maxSeconds = 10'000'000.0;

struct SimOptions {
  long frames = 600;  // 0: load the scene and run no frame
  double seconds = 0.0;
  bool framesGiven = false;
  bool secondsGiven = false;
  std::uint64_t seed = 1;
  std::string content;
  bool noSave = false;
};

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

const SceneLoadOperation* failedSceneLoad(const SceneGraph& graph) {
  return bootState(graph).failed;
}

void reportFailedScene(const SceneLoadOperation& failed) {
  // The loader's message starts with the file's path.
  std::fprintf(stderr, "deephaul: scene \"%s\" did not load: %s\n", failed.scenePath().c_str(),
               failed.error().c_str());
}

namespace {

void runSim(const SimOptions& o) {
  if (o.framesGiven && o.secondsGiven) throw UsageError("give --frames or --seconds, not both");
  if (o.frames < 0 || o.frames > maxFrames)
    throw UsageError("--frames must be a whole number from 0 to " + std::to_string(maxFrames));
  // Written so that NaN fails it too.
  if (!(o.seconds >= 0.0 && o.seconds <= maxSeconds))
    throw UsageError(fmt::format("--seconds must be a number from 0 to {:.0f}", maxSeconds));
  std::filesystem::path content = o.content.empty() ? contentDirectory() : std::filesystem::path(o.content);
  if (!std::filesystem::is_directory(content)) throw UsageError("no content folder at " + content.string());

  std::unique_ptr<KeyValueStore> storage;
  if (o.noSave) {
    storage = std::make_unique<MemoryStore>();
  } else {
    try {
      storage = DeviceStore::open(defaultStoreFile(dataDirectory()));
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
  }
  setStore(storage.get());
  struct ResetStore {
    ~ResetStore() { setStore(nullptr); }
  } resetStore;

  registerContentTypes();

  RuntimeOptions options;
  options.contentDirectory = content;
  options.seed = o.seed;
  Runtime runtime(options);
  setSplashScreenFinished(true);

  const long frames = o.secondsGiven ? std::lround(o.seconds / options.fixedStep) : o.frames;

  auto started = std::chrono::steady_clock::now();
  try {
    runtime.scenes().loadScene("boot");
  } catch (const SceneLoadError& e) {
    throw UsageError(e.what());
  }
  std::optional<long> loadedAt;
  bool sawLoad = false;
  auto* onLoad = runtime.world().globals().findByName("OnLoadMainScene");
  const SceneLoadOperation* failed = nullptr;
  for (long i = 0; i < frames && failed == nullptr; ++i) {
    runtime.step();
    if (!sawLoad && onLoad != nullptr && onLoad->isPublished()) {
      sawLoad = true;
      loadedAt = i + 1;
    }
    failed = failedSceneLoad(runtime.graph());
  }
  runtime.quit();
  // A scene that did not load is a broken game, whatever the loading screen made of it.
  if (failed != nullptr) {
    reportFailedScene(*failed);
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
  std::printf("wall time     %.3f s\n", wall);
}

}  // namespace

void addSimCommand(CLI::App& app) {
  static SimOptions options;
  CLI::App* sim = app.add_subcommand("sim", "play the scene headless and print a summary");
  CLI::Option* frames = sim->add_option(
      "--frames", options.frames,
      fmt::format(
          "frames to run at 1/60 s, from 0 to {} (default 600; 0: start up and stop before the first frame)",
          maxFrames));
  frames->type_name("N");
  CLI::Option* seconds = sim->add_option(
      "--seconds", options.seconds,
      fmt::format("game seconds to run instead of --frames, from 0 to {:.0f} (rounded to whole frames)",
                  maxSeconds));
  seconds->type_name("S");
  sim->add_option("--seed", options.seed, "seed of the random source (default 1)")->type_name("N");
  sim->add_option("--content", options.content, "content folder (default: the game's content/)")
      ->type_name("DIR");
  sim->add_flag("--no-save", options.noSave, "keep the progress in memory only");
  sim->callback([frames, seconds] {
    options.framesGiven = frames->count() > 0;
    options.secondsGiven = seconds->count() > 0;
    runSim(options);
  });
}

}  // namespace dh::app
