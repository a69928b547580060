#pragma once
// The frame loop that the headless runner and the window share. One frame:
//   1. time advances; input is sampled (hook); tweens advance
//   2. asynchronous scene loads advance; physics steps (poses in, dynamic bodies out, trigger callbacks)
//      and navigation agents sail; scene behaviours start, update and resume their routines
//   3. the world runs its systems, then its late systems (each followed by a commit), delivers and
//      turns its globals (next-frame events become visible) and writes changed saved globals
//   4. particles move; objects destroyed during the frame go, with their children and entities
//   5. the store commits if anything changed (one transaction per frame)
//   6. the render hook draws
// Headless runs use a fixed step of 1/60 s and a seeded random source; the window passes its real
// frame time, clamped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_physics.hpp"

namespace dh {

// Whether the engine's splash screen is over (the window may show one; headless has none).
[[nodiscard]] bool splashScreenFinished();
void setSplashScreenFinished(bool finished);

struct RuntimeOptions {
  std::filesystem::path contentDirectory;
  std::uint64_t seed = 1;
  float fixedStep = 1.0f / 60.0f;
  float maxFrameTime = 0.1f;  // the window's frame time is clamped to this
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  [[nodiscard]] ecs::World& world() { return world_; }
  [[nodiscard]] SceneGraph& graph() { return *graph_; }
  [[nodiscard]] SceneManager& scenes() { return *scenes_; }
  [[nodiscard]] ScenePhysics& physics() { return *physics_; }
  [[nodiscard]] const RuntimeOptions& options() const { return options_; }

  std::function<void()> onInput;
  std::function<void()> onRender;
  // Runs with the store's commit at the end of every frame (the analytics log writes its lines then).
  std::function<void()> onCommit;

  // One frame of the fixed step (headless).
  void step() { frame(options_.fixedStep, options_.fixedStep); }
  // One frame that lasted `realSeconds` (the window); clamped to maxFrameTime.
  void frameReal(double realSeconds);
  // One frame of `gameSeconds` before scaling, `realSeconds` of wall-clock time.
  void frame(double gameSeconds, double realSeconds);
  // Makes the store durable (on quit).
  void quit();

  [[nodiscard]] std::int64_t frames() const { return frames_; }

 private:
  RuntimeOptions options_;
  // The world before the graph: objects go first, and their entities with them.
  ecs::World world_;
  std::unique_ptr<SceneGraph> graph_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<ScenePhysics> physics_;
  std::int64_t frames_ = 0;
};

}  // namespace dh
