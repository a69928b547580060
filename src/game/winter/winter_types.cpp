/*
 * Ties the winter's records and systems to the scene loader and holds the life cycle of the shared
 * temperature map. registerWinterTypes names the fields a scene may set and adds validate steps
 * that fill references left empty from the same scene object. TemperatureMap::awake claims the
 * static instance and loads its asset, and onDestroy or the destructor gives the instance up
 * again.
 */
#include "game/winter/winter_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/winter/boat_coldness_visual_system.hpp"
#include "game/winter/campfire_system.hpp"
#include "game/winter/freeze_notify_system.hpp"
#include "game/winter/temperature_system.hpp"
#include "game/winter/thermometer_system.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::game {

TemperatureMap::~TemperatureMap() {
  // Covers a map that goes without onDestroy, which would leave instance dangling. The comparison
  // keeps a copy or a second map from clearing a pointer it does not hold.
  if (instance == this) instance = nullptr;
}

void TemperatureMap::awake() {
  // A later map returns before loading, so its asset keeps its default state, and it does not take
  // over when the first one goes.
  if (instance != nullptr) return;
  instance = this;
  std::filesystem::path path = file;
  // The name given to resolve is a placeholder: just the folder of the result is used. An absolute
  // path, or a graph without a scene manager, leaves the path as written.
  if (const SceneManager* scenes = graph().sceneManager(); scenes != nullptr && path.is_relative())
    path = scenes->resolve("x.json").parent_path() / path;
  asset = loadTemperatureAsset(path);
}

void TemperatureMap::onDestroy() {
  if (instance == this) instance = nullptr;
}

void registerWinterTypes(SceneTypes& types) {
  types.record<ColorStructTemperature>("colorStructTemperature")
      .field("value", &ColorStructTemperature::value)
      .field("color", &ColorStructTemperature::color);
  types.behaviour<TemperatureMap>("TemperatureMap").field("file", &TemperatureMap::file);
  types.behaviour<UIThermometer>("UIThermometer")
      .field("colorTemperature", &UIThermometer::colorTemperature)
      .field("coldDamage", &UIThermometer::coldDamage)
      .field("coldLevel", &UIThermometer::coldLevel)
      .field("temperature", &UIThermometer::temperature)
      .field("coldSlider", &UIThermometer::coldSlider)
      .field("tempSlider", &UIThermometer::tempSlider)
      .field("thermometerImage", &UIThermometer::thermometerImage)
      .field("CG", &UIThermometer::CG)
      .field("labelNotify", &UIThermometer::labelNotify)
      .field("panelBlack", &UIThermometer::panelBlack)
      .field("labelNotifyMaterial", &UIThermometer::labelNotifyMaterial);
  types.provider<ThermometerComponent>("ThermometerProvider")
      .field("thermometer", &ThermometerComponent::thermometer)
      .validate([](ThermometerComponent& c, SceneObject& self) {
        // A reference set in the scene wins; the search on the object itself is the fallback.
        if (c.thermometer == nullptr) c.thermometer = self.behaviour<UIThermometer>();
      });
  types.provider<ColdSplashComponent>("ColdSplashProvider").field("canvasGroup", &ColdSplashComponent::canvasGroup);
  // The fields power and transform are not offered to scenes: validate fills in transform, while
  // power is still empty after this step.
  types.provider<CampfireComponent>("CampfireProvider")
      .field("filedUI", &CampfireComponent::filedUI)
      .field("nameCampFire", &CampfireComponent::nameCampFire)
      .field("lvlLocation", &CampfireComponent::lvlLocation)
      .field("radius", &CampfireComponent::radius)
      .validate([](CampfireComponent& c, SceneObject& self) {
        if (c.transform == nullptr) c.transform = &self.transform();
        // The name keys the saved level, so a campfire without its own name takes its key from the
        // scene object, and renaming that object changes the key.
        if (c.nameCampFire.empty()) c.nameCampFire = self.name();
      });
  types.provider<UIShopItemComponent>("UIShopItemProvider")
      .field("value1", &UIShopItemComponent::value1)
      .validate([](UIShopItemComponent& c, SceneObject& self) {
        if (c.value1 == nullptr) c.value1 = self.behaviour<UIShopItem>();
      });
  ecs::SystemRegistry::add<TemperatureSystem>("TemperatureSystem");
  ecs::SystemRegistry::add<ThermometerSystem>("ThermometerSystem");
  ecs::SystemRegistry::add<FreezeNotifySystem>("FreezeNotifySystem");
  ecs::SystemRegistry::add<BoatColdnessVisualSystem>("BoatColdnessVisualSystem");
  ecs::SystemRegistry::add<CampfireSystem>("CampfireSystem");
}

}  // namespace dh::game
