#pragma once
// The boat's driver: joystick (or autopilot target) to velocity, fuel, saved position, heading,
// camera, engine sound, the stats of this frame and the model of the evolution tier.
#include <glm/vec3.hpp>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/boat/boat_globals.hpp"

namespace dh {
class Transform;
}

namespace dh::game {

struct BoatComponent;

class BoatControllerSystem : public ecs::System {
 public:
  ecs::Filter boatFilter;
  ecs::Filter joyStickFilter;
  ecs::Filter ddeCollections;
  ecs::Filter boatStay;
  ecs::Filter boatMove;
  FloatVariable* currentCargo = nullptr;
  FloatVariable* currentFuel = nullptr;
  FlagVariable* shrimpBoost1 = nullptr;
  FlagVariable* shrimpBoost2 = nullptr;
  FlagVariable* shrimpBoost3 = nullptr;
  FloatEvent* damage = nullptr;
  float CurrentY = 0.0f;
  float targetEngineSoundVolume = 0.0f;
  float currentEngineSoundVolume = 0.0f;
  float targetEngineSoundPitch = 0.0f;
  float currentEngineSoundPitch = 0.0f;
  int oldTier = 0;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

  static void SetDesiredVelocity(BoatComponent& boat, glm::vec3 desiredVelocity, float maxSpeed,
                                 float deltaTime);

 private:
  bool savedStatsChecked_ = false;  // the saved hull and hold judged against the full stats
  void soundUpdate(BoatComponent& boat);
  void statsUpdate(BoatComponent& boat);
  void modelUpdate(BoatComponent& boat);
  void cameraUpdate(BoatComponent& boat);
  [[nodiscard]] glm::vec3 autopilotDirection(BoatComponent& boat, Transform* base);
  static void savePosition(BoatComponent& boat);

  ecs::Filter baseFilter_;
  ecs::Filter cameraPoints_;
  ecs::Filter rods_;
  ecs::Filter shrimps_;
};

// Follows the boat-size stat with the model's scale.
class BoatSizeSystem : public ecs::System {
 public:
  ecs::GlobalVariable<int>* currentCargoLevel = nullptr;
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  void resize();
  ecs::Filter boats_;
};

// Hands the main camera to the canvases that wait for it.
class SetCanvasCameraSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter cameras_;
  ecs::Filter canvases_;
};

// Keeps the boat readable: however fast it sails, the camera draws back only so far that the hull
// stays at the camera point's `minBoatPixels` on screen.
class CameraRangeSystem : public ecs::System {
 public:
  ecs::GlobalVariable<int>* speedLevel = nullptr;
  ecs::Filter boatFilter;
  void onAwake() override;
  void onUpdate(float) override;

 private:
  ecs::Filter cameraPoints_;
  const float* fieldOfView_ = nullptr;  // the main camera's, found once
};

}  // namespace dh::game
