#pragma once
// Loading scene files into the graph and the world, additively. A load is transactional: any error
// (bad JSON, unknown component or field, wrong type, dangling reference, unknown system) fails it
// with one SceneLoadError naming the file, the object path and the field, and leaves nothing behind.
//
// Asynchronous loads spread the work over frames (update() once per frame): progress runs from 0 to
// 0.9 while the file is read and built, stays at 0.9 until allowSceneActivation, then the scene comes
// to life (globals, systems, entities, awake steps) and the operation is done (progress 1).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_error.hpp"

namespace dh {

namespace ecs {
class World;
}
class SceneGraph;
class SceneTypes;
class SceneObject;
class SceneBuild;

struct LoadedScene {
  std::string name;  // the file's "scene" name, else its file name without extension
  std::filesystem::path file;
  std::vector<SceneObject*> roots;
  std::vector<SceneObject*> templates;
};

class SceneLoadOperation {
 public:
  SceneLoadOperation();
  ~SceneLoadOperation();
  [[nodiscard]] float progress() const { return progress_; }
  [[nodiscard]] bool isDone() const { return done_; }
  // A failed load is done too, with nothing loaded; the message says why. The manager does not log
  // it: whoever started the load reports it (the boot loader's loads end the run with it).
  [[nodiscard]] bool failed() const { return !error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] const std::string& scenePath() const { return scenePath_; }
  // While false, a loaded scene waits at progress 0.9.
  bool allowSceneActivation = true;

  // For loads driven by something other than SceneManager (streamed content, tests): report the
  // progress (0..1) and the end.
  void report(float progress, bool done) {
    progress_ = progress;
    done_ = done;
  }

 private:
  friend class SceneManager;
  std::string scenePath_;
  std::unique_ptr<SceneBuild> build_;
  float progress_ = 0.0f;
  bool done_ = false;
  std::string error_;
};

class SceneManager {
 public:
  SceneManager(SceneGraph& graph, ecs::World* world, std::filesystem::path contentDirectory = {});
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // "main" or "screens/shop" means contentDirectory/main.json; a path with ".json" is used as is
  // (relative to the content directory).
  [[nodiscard]] std::filesystem::path resolve(std::string_view scenePath) const;

  // Loads at once, added to the loaded scenes. Throws SceneLoadError.
  const LoadedScene& loadScene(std::string_view scenePath);
  // The same from text; `fileLabel` names the file in messages and gives the default scene name.
  const LoadedScene& loadSceneFromText(std::string_view fileLabel, std::string_view json);
  // Starts an additive load spread over frames; the caller reports a failure (see error()).
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view scenePath);
  // Advances the asynchronous loads by one frame's budget of work.
  void update();
  // How many asynchronous loads have ended, loaded or failed: whoever reports failed loads looks
  // again when it moves instead of every frame.
  [[nodiscard]] std::uint64_t finishedLoadCount() const { return finishedLoads_; }
  // Objects processed per frame by asynchronous loads.
  void setWorkPerFrame(std::size_t units) { workPerFrame_ = units == 0 ? 1 : units; }

  // The first scene loaded (the start scene) unless set otherwise.
  [[nodiscard]] const std::string& activeSceneName() const { return activeScene_; }
  void setActiveScene(std::string name) { activeScene_ = std::move(name); }
  [[nodiscard]] const std::vector<std::unique_ptr<LoadedScene>>& scenes() const { return scenes_; }
  [[nodiscard]] const LoadedScene* scene(std::string_view name) const;
  [[nodiscard]] SceneGraph& graph() const { return *graph_; }

 private:
  const LoadedScene& finish(SceneBuild& build);

  SceneGraph* graph_;
  ecs::World* world_;
  std::filesystem::path content_;
  std::vector<std::unique_ptr<LoadedScene>> scenes_;
  std::vector<std::shared_ptr<SceneLoadOperation>> pending_;
  std::string activeScene_;
  std::size_t workPerFrame_ = 64;
  std::uint64_t finishedLoads_ = 0;
};

}  // namespace dh
