/*
 * Starts the loading of the scenes listed in the scene data and registers the startup types.
 * BootLoader::start walks sceneSetup and keeps each load operation at the index of its entry, so
 * the two vectors can be read side by side.
 */
#include "game/state/boot_loader.hpp"

#include <stdexcept>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/state/loading_screen.hpp"
#include "game/state/loading_window.hpp"

namespace dh::game {

void BootLoader::start() {
  SceneManager* scenes = graph().sceneManager();
  if (scenes == nullptr) throw std::logic_error("BootLoader: the scene has no scene manager");
  const std::string active = scenes->activeSceneName();
  // Sized before the loop so that a skipped entry keeps its place: with three entries, the second
  // being the active scene, slots 0 and 2 hold operations and slot 1 stays null.
  operations.assign(sceneSetup.size(), nullptr);
  for (std::size_t i = 0; i < sceneSetup.size(); ++i) {
    if (sceneSetup[i].scenePath == active) continue;
    operations[i] = scenes->loadSceneAsync(sceneSetup[i].scenePath);
    operations[i]->allowSceneActivation = true;
  }
}

void registerStartupTypes(SceneTypes& types) {
  types.record<SceneReference>("SceneReference").field("scenePath", &SceneReference::scenePath);
  types.behaviour<BootLoader>("BootLoader").field("sceneSetup", &BootLoader::sceneSetup);
  types.behaviour<LoadingScreen>("LoadingScreen")
      .field("Slider", &LoadingScreen::Slider)
      .field("OnLoadMainScene", &LoadingScreen::OnLoadMainScene)
      .field("boot", &LoadingScreen::boot);
  // The fields belong to LoadingWindowComponent, the component whose loadingTime ClearDataSystem
  // reads as its fade length in seconds.
  types.provider<LoadingWindowProvider>("LoadingWindowProvider")
      .field("loading", &LoadingWindowComponent::loading)
      .field("loadingTime", &LoadingWindowComponent::loadingTime);
}

}  // namespace dh::game
