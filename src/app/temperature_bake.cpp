#include "app/temperature_bake.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "app/commands.hpp"
#include "ecs/world.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/transform.hpp"
#include "game/navigation/navigation_components.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::app {

namespace {
// The sea as the bake sees it: the ways over one worker's copy of the navigation mesh with every
// gate passable, and the gate walls of the "Walls" layer, closed or open.
class SceneBakeSea : public game::TemperatureBakeSea {
 public:
  SceneBakeSea(const nav::NavMesh& mesh, const ScenePhysics& physics, physics::LayerMask walls,
               const std::unordered_map<const SceneObject*, int>& gates)
      : query_(mesh), physics_(physics), walls_(walls), gates_(gates) {}

  bool findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const override {
    query_.findPath(from, to, path_);
    corners = path_.corners;
    return path_.status == nav::PathStatus::complete;
  }
  int gateLevelHit(const glm::vec3& from, const glm::vec3& to) const override {
    const SceneHit hit = physics_.lineCast(from, to, walls_, physics::TriggerQuery::ignore);
    for (const SceneObject* o = hit.object; o != nullptr; o = o->parent())
      if (auto at = gates_.find(o); at != gates_.end()) return at->second;
    return 0;
  }

 private:
  nav::NavQuery query_;  // this worker's own: the mesh is shared
  const ScenePhysics& physics_;
  physics::LayerMask walls_;
  const std::unordered_map<const SceneObject*, int>& gates_;
  mutable nav::NavPath path_;
};

// Every gate's object and level. The bake's game is a new one: every gate is closed and its wall
// stands on the "Walls" layer for the rays.
std::unordered_map<const SceneObject*, int> gateLevels(Runtime& runtime) {
  std::unordered_map<const SceneObject*, int> out;
  ecs::World& w = runtime.world();
  for (ecs::Entity e : w.filter().with<game::GateComponent>().build()) {
    game::GateComponent& gate = w.get<game::GateComponent>(e);
    if (gate.transform == nullptr) continue;
    out[&gate.transform->object()] = gate.requiredLevel;
  }
  return out;
}

}  // namespace

BakeSandbox::BakeSandbox(const std::filesystem::path& content) {
  setStore(&memory);
  registerContentTypes();
  RuntimeOptions options;
  options.contentDirectory = content;
  runtime = std::make_unique<Runtime>(options);
  runtime->scenes().loadScene("boot");
  runtime->step();
  for (int i = 0; i < 600 && bootState(runtime->graph()).loading; ++i) runtime->step();
  if (const SceneLoadOperation* failed = failedSceneLoad(runtime->graph()))
    throw UsageError("the content does not load: scene \"" + failed->scenePath() + "\": " + failed->error());
  runtime->step();  // the last scene's systems wake (the sea's navigation is built)
}

BakeSandbox::~BakeSandbox() {
  runtime.reset();
  setStore(nullptr);
}

int bakeTemperature(Runtime& runtime, game::TemperatureAsset& asset, jobs::JobSystem& jobs,
                       const std::function<void(int done, int total)>& progress) {
  game::TemperatureBaker& baker = asset.baker;
  SceneGraph& graph = runtime.graph();
  const SceneObject* base = asset.baseTransform.empty() ? nullptr : graph.find(asset.baseTransform);
  const SceneObject* surface = asset.surfaceTransform.empty() ? nullptr : graph.find(asset.surfaceTransform);
  if (base == nullptr) throw UsageError("BaseTransform is null");
  if (surface == nullptr) throw UsageError("SurfaceTransform is null");
  baker.basePosition = base->transform().position();

  game::SeaNavigation* navigation = game::seaNavigationOf(runtime.world());
  if (navigation == nullptr) throw UsageError("the content has no sea navigation to measure the ways on");
  const int workers = jobs.workerCount();
  const std::unique_ptr<nav::NavMesh> mesh = navigation->bakeWithBarriersOpen();
  const auto gates = gateLevels(runtime);
  ScenePhysics& physics = runtime.physics();
  const physics::LayerMask walls = physics.layerMask({"Walls"});
  // One query each: the workers ask the one mesh at once.
  std::vector<std::unique_ptr<SceneBakeSea>> seas;
  for (int k = 0; k < workers; ++k) seas.push_back(std::make_unique<SceneBakeSea>(*mesh, physics, walls, gates));
  std::vector<const game::TemperatureBakeSea*> seaPointers;
  for (const auto& s : seas) seaPointers.push_back(s.get());

  baker.Calculate(
      seaPointers, surface->transform().position(), surface->transform().localScale(),
      [&jobs](int count, const std::function<void(int)>& work) {
        for (int k = 0; k < count; ++k) static_cast<void>(jobs.schedule([&work, k] { work(k); }));
        jobs.waitAll();
      },
      progress);
  return workers;
}

}  // namespace dh::app
