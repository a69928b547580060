/*
 * Ties the spawner's components to the names and fields scene files use, and adds the three fish
 * systems to the system registry. The validation steps fill in what a scene may leave out, such as
 * a transform or a guid, so later code can count on them.
 */
#include "game/fish/fish_systems.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/ui/text.hpp"
#include "game/fish/fish_active_system.hpp"
#include "game/fish/fish_moving_system.hpp"
#include "game/fish/fish_provider.hpp"
#include "game/fish/fish_spawn_system.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/fish/weaknesses_channel.hpp"

namespace dh::game {

namespace {
// Carries no data: its presence on a spawner is what makes FishSpawnSystem handle a countdown
// pop-up for it.
class PopUpTimerProvider : public Provider<PopUpTimerMarker> {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<PopUpTimerProvider>(*this);
  }
};

class SpawnerTimerOutProvider : public Provider<SpawnerTimerOutComponent> {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<SpawnerTimerOutProvider>(*this);
  }
};
}  // namespace

void registerFishSystems(SceneTypes& types) {
  using S = FishSpawnerComponent;
  // Fields go to the component, own fields to the provider. The pop-up's offset and half size are
  // missing on purpose, as start() works them out from the template.
  types.provider<FishSpawnerProvider>("FishSpawnerProvider")
      .field("transform", &S::transform)
      .field("spawnRadius", &S::spawnRadius)
      .field("maxPatrolArea", &S::maxPatrolArea)
      .field("fishNormalCount", &S::fishNormalCount)
      .field("timerShowRadius", &S::timerShowRadius)
      .field("timerClearRadius", &S::timerClearRadius)
      .field("timerClearHeight", &S::timerClearHeight)
      .field("fishAlwaysMoving", &S::fishAlwaysMoving)
      .field("fishPrefab", &S::fishPrefab)
      .field("timerPrefab", &S::timerPrefab)
      .field("resoursePerMinute", &S::resoursePerMinute)
      .field("expPerMinute", &S::expPerMinute)
      .ownField("moneyPredictive", &FishSpawnerProvider::moneyPredictive)
      .ownField("moneyMax", &FishSpawnerProvider::moneyMax)
      .validate([](S& spawner, SceneObject& self) {
        // Without a transform in the scene the spawner's own object becomes the centre and the
        // parent of its fish. initialFill skips a spawner that has none.
        if (spawner.transform == nullptr) spawner.transform = &self.transform();
        spawner.provider = self.behaviour<FishSpawnerProvider>();
        // The pool gets its template here, so it can make copies; with no prefab it keeps none.
        if (spawner.fishPrefab)
          spawner.pool.objectToPool = spawner.fishPrefab.root->behaviour<FishProvider>();
      });
  // elapsedTimeRounded is not read from the scene, since it follows the countdown while the game
  // runs.
  types.provider<SpawnTimeProvider>("SpawnTimeProvider")
      .field("timeBoosted", &SpawnTimeComponent::timeBoosted)
      .field("guid", &SpawnTimeComponent::guid)
      .field("time", &SpawnTimeComponent::time)
      .field("elapsedTime", &SpawnTimeComponent::elapsedTime)
      .field("startFishCount", &SpawnTimeComponent::startFishCount)
      .validate([](SpawnTimeComponent& time, SceneObject& self) {
        // Saved keys must not change between runs: without a guid in the scene, the object's path
        // names them.
        if (time.guid.empty()) time.guid = guidFromText(self.sceneName() + ":" + self.path());
      });
  types.provider<SpawnerTimerOutProvider>("SpawnerTimerOutProvider")
      .field("transform", &SpawnerTimerOutComponent::transform)
      .field("timeOut", &SpawnerTimerOutComponent::timeOut)
      .validate([](SpawnerTimerOutComponent& popUp, SceneObject& self) {
        // The pop-up code moves and scales this transform, so it defaults to the object's own.
        if (popUp.transform == nullptr) popUp.transform = &self.transform();
      });
  types.provider<PopUpTimerProvider>("PopUpTimerProvider");
  registerWeaknessTypes(types);

  ecs::SystemRegistry::add<FishSpawnSystem>("FishSpawnSystem");
  ecs::SystemRegistry::add<FishActiveSystem>("FishActiveSystem");
  ecs::SystemRegistry::add<FishMovingSystem>("FishMovingSystem");
}

}  // namespace dh::game
