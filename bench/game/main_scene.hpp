#pragma once
// The real game in a benchmark: the boot scene with the game's content, stepped until the boat has
// come to life, as a player's start plays it.
#include <memory>

#include "ecs/world.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/state/markers.hpp"

namespace dh::bench {

inline std::unique_ptr<Runtime> bootTheGame() {
  RuntimeOptions options;
  options.contentDirectory = DEEPHAUL_SOURCE_DIR "/content";
  auto runtime = std::make_unique<Runtime>(options);
  runtime->scenes().loadScene("boot");
  return runtime;
}

// The boat's object once it is initialised; nullptr when it did not come to life in ten seconds.
inline SceneObject* stepUntilTheBoatLives(Runtime& runtime) {
  for (int i = 0; i < 600; ++i) {
    runtime.step();
    SceneObject* boat = runtime.graph().find("Boat");
    if (boat != nullptr && runtime.world().has<game::InitializedMarker>(boat->entity())) return boat;
  }
  return nullptr;
}

}  // namespace dh::bench
