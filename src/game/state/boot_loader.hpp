#pragma once
// The start scene's loader: when its object starts, it loads the game's other scenes next to the
// start scene, each activating as soon as it has loaded.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/behaviour.hpp"
#include "engine/scene/scene_manager.hpp"

namespace dh {
class SceneTypes;
}

namespace dh::game {

struct SceneReference {
  std::string scenePath;
};

class BootLoader : public BehaviourOf<BootLoader> {
 public:
  std::vector<SceneReference> sceneSetup;
  // One slot per entry of sceneSetup; empty for an entry that names the active scene.
  std::vector<std::shared_ptr<SceneLoadOperation>> operations;

  void start() override;
};

// Registers BootLoader, LoadingScreen and LoadingWindowProvider with the scene types.
void registerStartupTypes(SceneTypes& types);

}  // namespace dh::game
