#pragma once
// A small sea for the fish systems: the real frame loop over a scene given as text, a store in
// memory, and a boat entity made by the test.
#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/boat_component.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_types.hpp"
#include "game/state/markers.hpp"

namespace dh::game::test {

inline void registerSeaTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerFishTypes(SceneTypes::shared());
}

// A fish template: the record's values are given as JSON members, the model child is there.
inline std::string fishTemplate(std::string_view name, std::string_view fields) {
  return fmt::format(
      R"({{"name": "{}", "components": [{{"type": "FishProvider", "transform": ".", {}}}],
          "children": [{{"name": "Stickman_heads_sphere_1", "children": [{{"name": "StickMan"}}]}}]}})",
      name, fields);
}

// A spawner object with a fish template of its own.
inline std::string spawnerObject(std::string_view name, float x, float z, int count, int patrol,
                                 int spawnRadius, int seconds, std::string_view fishTemplateName,
                                 std::string_view extra = "") {
  return fmt::format(
      R"({{"name": "{}", "position": [{}, 0, {}], "components": [
           {{"type": "FishSpawnerProvider", "fishNormalCount": {}, "maxPatrolArea": {}, "spawnRadius": {},
            "timerShowRadius": 30, "fishPrefab": "{}"{}}},
           {{"type": "SpawnTimeProvider", "time": {}}}]}})",
      name, x, z, count, patrol, spawnRadius, fishTemplateName, extra, seconds);
}

inline std::string seaScene(
    std::string_view objects, std::string_view templates,
    std::string_view systems = R"("FishSpawnSystem", "FishActiveSystem", "FishMovingSystem")") {
  return fmt::format(R"({{"scene": "sea",
    "globals": [{{"name": "damage", "id": "5d1a6a0e9b2c4f7e8a3b1c0d9e8f7a6b", "type": "floatEvent"}}],
    "systems": [{}],
    "objects": [{}],
    "templates": [{}]}})",
                     systems, objects, templates);
}

struct Sea {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  ecs::Entity boat;
  SceneObject* boatObject = nullptr;

  explicit Sea(std::uint64_t seed = 1) {
    registerSeaTypes();
    setStore(&store);
    RuntimeOptions options;
    options.seed = seed;
    runtime = std::make_unique<Runtime>(options);
  }
  ~Sea() {
    tween::tweens().killAll();  // the pop-ups' tweens must not outlive their objects
    runtime.reset();
    setStore(nullptr);
  }
  Sea(const Sea&) = delete;
  Sea& operator=(const Sea&) = delete;

  ecs::World& world() { return runtime->world(); }
  SceneGraph& graph() { return runtime->graph(); }

  void load(const std::string& text) {
    static_cast<void>(runtime->scenes().loadSceneFromText("sea.json", text));
  }

  // The boat: an object of the scene and an entity with BoatComponent, alive and initialised.
  ecs::Entity addBoat(const glm::vec3& position, float radius = 10.0f) {
    boatObject = &graph().create("Boat");
    boatObject->transform().setPosition(position);
    boat = world().create();
    BoatComponent c;
    c.transform = &boatObject->transform();
    c.radius = radius;
    world().add<BoatComponent>(boat, std::move(c));
    world().add<InitializedMarker>(boat);
    world().add<ActiveMarker>(boat);
    world().commit();
    return boat;
  }
  void moveBoat(const glm::vec3& position) { boatObject->transform().setPosition(position); }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime->step();
  }

  SceneObject& object(std::string_view path) {
    SceneObject* o = graph().find(path);
    if (o == nullptr) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  FishComponent& fish(ecs::Entity e) { return world().get<FishComponent>(e); }
  glm::vec3 fishPosition(ecs::Entity e) { return fish(e).transform->position(); }
};

}  // namespace dh::game::test
