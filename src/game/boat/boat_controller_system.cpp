/*
 * Drives the boat each frame and keeps its looks, sound and camera in step. BoatControllerSystem
 * first refreshes sound, stats and model, then turns autopilot or stick input into velocity, fuel
 * use, saved position and heading, so movement works with the speed and cargo of the same frame.
 * StillStayMarker on the boat splits frames into standing and sailing, and the work of stopping or
 * starting runs on the change between them. The smaller systems scale the model with its size
 * stat, release canvases that wait for a camera and lower the camera when the hull would look too
 * small.
 */
#include "game/boat/boat_controller_system.hpp"
#include "game/boat/boat_initializer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <limits>

#include "ecs/world.hpp"
#include "engine/render/scene_parts.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/boat/steering_components.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/balance.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fishing/fishing_rod_component.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"
#include "game/analytics/ab_tests.hpp"

namespace dh::game {

namespace {
using S = buy_types::StatType;

// Cold multiplier for speed, power and radius. Without a cold damage value or an ice capacity in
// the balance sources it is 1, which leaves those stats unreduced.
float frozenEfficiency(const BoatComponent& boat) {
  if (boat.currentColdDamage == nullptr || !balanceSources().iceTemperatureCapacity) return 1.0f;
  return Balance::GetFrozenEfficiency(boat.currentColdDamage->value());
}

}  // namespace

void BoatControllerSystem::onAwake() {
  ecs::World& w = world();
  boatFilter = w.filter().with<BoatComponent, ActiveMarker, InitializedMarker>().build();
  joyStickFilter = w.filter().with<JoystickComponent>().build();
  // This filter and boatMove split boatFilter by StillStayMarker, so with one boat exactly one of
  // them is filled. onUpdate reads that to notice the first standing and the first sailing frame.
  boatStay = w.filter().with<BoatComponent, ActiveMarker, InitializedMarker, StillStayMarker>().build();
  boatMove =
      w.filter().with<BoatComponent, ActiveMarker, InitializedMarker>().without<StillStayMarker>().build();
  baseFilter_ = w.filter().with<BaseComponent>().build();
  cameraPoints_ = w.filter().with<CameraPointComponent>().build();
  rods_ = w.filter().with<FishingRodComponent>().build();
  shrimps_ = w.filter().with<FishComponent, InitializedMarker>().without<EnemyMarker>().build();
  // The required globals throw when absent, so later code uses them without a null check. The
  // boosts below may stay null and have to be read through flagOn.
  currentCargo = &requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
  currentFuel = &requiredGlobal<FloatVariable>(w, "boatCurrentFuel");
  damage = &requiredGlobal<FloatEvent>(w, "damage");
  shrimpBoost1 = optionalGlobal<FlagVariable>(w, "shrimpBoost1");
  shrimpBoost2 = optionalGlobal<FlagVariable>(w, "shrimpBoost2");
  shrimpBoost3 = optionalGlobal<FlagVariable>(w, "shrimpBoost3");
}

// Moves the body's velocity toward the desired one. With inertia on, the change per call is
// capped, and the cap grows with the gap: at maxSpeed 10, a gap of 10 and a 0.02 s frame, a is
// about 1 and the limit about 0.44, so reaching full speed takes many frames.
void BoatControllerSystem::SetDesiredVelocity(BoatComponent& boat, glm::vec3 desiredVelocity, float maxSpeed,
                                              float deltaTime) {
  if (boat.rb == nullptr) return;
  // Outside the inertia cohort the velocity follows the stick at once.
  const bool inertia = ABTestingSystem::TestInertion();
  glm::vec3 delta = desiredVelocity - boat.rb->velocity;
  if (inertia) {
    // The 0.01 keeps the division defined at zero maxSpeed, and the cap at 1 stops a gap wider
    // than maxSpeed from raising the limit further.
    const float a = std::pow(std::min(glm::length(delta) / (maxSpeed + 0.01f), 1.0f), 1.5f);
    // The constant 0.2 keeps the limit above zero as the gap closes; with the power term alone the
    // last bit of speed would take ever longer to settle.
    const float limit = (2.0f * a + 0.2f) * maxSpeed * deltaTime;
    const float length = glm::length(delta);
    // Scaling the whole vector shortens the step but keeps its direction.
    if (length > limit && length > 0.0f) delta *= limit / length;
  }
  boat.rb->velocity += delta;
}

void BoatControllerSystem::onUpdate(float deltaTime) {
  if (boatFilter.empty()) return;
  ecs::World& w = world();
  const ecs::Entity boatEntity = boatFilter.first();
  BoatComponent& boat = w.get<BoatComponent>(boatEntity);
  const ecs::Entity baseEntity = baseFilter_.first();
  Transform* base = baseEntity ? w.get<BaseComponent>(baseEntity).transform : nullptr;
  const ecs::Entity joystickEntity = joyStickFilter.first();

  // These three run before the joystick check, so sound, stats and model stay current even when no
  // joystick entity exists.
  soundUpdate(boat);
  statsUpdate(boat);
  modelUpdate(boat);
  if (!joystickEntity || boat.transform == nullptr) return;
  const JoystickComponent& joystick = w.get<JoystickComponent>(joystickEntity);

  // Stands ahead of the standing branch, which returns early, so the camera follows a boat at rest
  // as well.
  if (joystick.variableJoystick != nullptr && joystick.variableJoystick->joystickEnabled) cameraUpdate(boat);
  if (boat.radiusUi != nullptr) boat.radiusUi->setLocalScale(glm::vec3(boat.radius * 0.2f));

  glm::vec3 d{0.0f};
  // The order sets the priority: the autopilot steers even while input is locked, and a lock
  // overrides the stick. A locked boat gets a zero direction and so brakes like one whose stick
  // was released.
  if (boat.botActive) {
    d = autopilotDirection(boat, base);
  } else if (w.has<LockInputMarker>(joystickEntity)) {
    d = glm::vec3(0.0f);
  } else if (joystick.variableJoystick != nullptr) {
    d = {joystick.variableJoystick->Horizontal(), 0.0f, joystick.variableJoystick->Vertical()};
  }

  // Standing frames end inside this branch, before the fuel is charged, so a boat at rest uses
  // none here.
  if (d == glm::vec3(0.0f)) {
    // With inertia on, this slows the boat over several frames instead of stopping it dead.
    SetDesiredVelocity(boat, glm::vec3(0.0f), boat.speed, deltaTime);
    if (boat.animator != nullptr) boat.animator->setBool("Run", false);
    // Has to be read before the marker is added: an empty boatStay means the boat was still
    // sailing up to now.
    const bool justStopped = boatStay.empty();
    if (!w.has<StillStayMarker>(boatEntity)) w.add<StillStayMarker>(boatEntity);
    if (justStopped) {
      if (Transform* camera = MainCamera::Get(w)) tween::tweens().kill(camera);
      // The last steered frame's move happened after its position was kept: keep where it ended.
      savePosition(boat);
    }
    return;
  }
  // No boat without StillStayMarker means this is the first steered frame after a stop, so the
  // animation starts and the marker goes just once per departure.
  if (boatMove.empty()) {
    if (boat.animator != nullptr) boat.animator->setBool("Run", true);
    w.remove<StillStayMarker>(boatEntity);
    if (Transform* camera = MainCamera::Get(w)) tween::tweens().kill(camera);
  }
  // The leave timer runs only on steered frames with shrimpBoost3 on, since standing frames have
  // already returned.
  if (flagOn(shrimpBoost3))
    if (auto* leave = w.tryGet<LeaveBaseComponent>(boatEntity)) {
      leave->timer -= deltaTime;
      if (leave->timer <= 0.0f) w.remove<LeaveBaseComponent>(boatEntity);
    }

  currentFuel->setValue(currentFuel->value() - static_cast<float>(boat.fuelPerSec));
  // An empty tank is reported as a hit of the boat's full health on the damage event, which
  // BoatHealthSystem handles. The return skips steering, saving and turning for this frame.
  if (currentFuel->value() <= 0.0f) {
    damage->publish(boat.health);
    return;
  }
  // The direction is not normalized, so a half-pushed stick gives half speed: length 0.5 at speed
  // 20 asks for 10.
  SetDesiredVelocity(boat, d * boat.speed, boat.speed, deltaTime);

  savePosition(boat);

  if (boat.modelParent != nullptr) {
    const glm::vec3 f = boat.modelParent->forward();
    // Faster boats turn faster, within bounds. Speed 10 gives 5, raised to 10, and a 0.02 s frame
    // then covers 0.2 of the way; speed 60 gives 30 and 0.6. The clamp to 1 below keeps a long
    // frame from turning past the target.
    const float k = std::clamp(boat.speed * 0.5f, 10.0f, 180.0f);
    const glm::vec3 turned = f + (d - f) * std::clamp(k * deltaTime, 0.0f, 1.0f);
    // Opposite headings can cancel out: halfway between (0,0,1) and (0,0,-1) is zero, which has no
    // direction, so the old heading stays for that frame.
    if (glm::length(turned) > 1e-4f) boat.modelParent->setForward(turned);
  }
}

// Writes into the saved list in place. A list shorter than three grows first so the indices are
// valid, and entries past the third are left alone.
void BoatControllerSystem::savePosition(BoatComponent& boat) {
  if (boat.boatSavedPos == nullptr || boat.transform == nullptr) return;
  std::vector<float>& saved = boat.boatSavedPos->mutableValue();
  if (saved.size() < 3) saved.resize(3);
  const glm::vec3 p = boat.transform->position();
  saved[0] = p.x;
  saved[1] = p.y;
  saved[2] = p.z;
}

// Picks or keeps a target and returns the unit direction to it, or zero, which onUpdate treats as
// standing. The caller must have checked boat.transform; base may be null.
glm::vec3 BoatControllerSystem::autopilotDirection(BoatComponent& boat, Transform* base) {
  ecs::World& w = world();
  const glm::vec3 position = boat.transform->position();
  // A target is kept from frame to frame and the search repeats only when it is unset, no longer
  // live or about to be destroyed, so the boat does not waver between shrimps at similar
  // distances.
  if (boat.target == nullptr || !boat.target->object().isLive() || boat.target->object().destroyPending()) {
    boat.target = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (ecs::Entity e : shrimps_) {
      const FishComponent& fish = w.get<FishComponent>(e);
      if (fish.type != FishType::shrimp || fish.transform == nullptr) continue;
      const float distance = glm::distance(fish.transform->position(), position);
      if (distance >= best) continue;
      if (currentCargo->value() + static_cast<float>(fish.size) > boat.cargo) {
        boat.target = base;
      } else {
        boat.target = fish.transform;
        best = distance;
      }
    }
  }
  // A hold that is exactly full sends the boat to the base even if a shrimp was kept as target
  // from an earlier frame.
  if (boat.cargo == currentCargo->value()) boat.target = base;
  if (boat.target == nullptr) return glm::vec3(0.0f);
  const glm::vec3 to = boat.target->position() - position;
  const float length = glm::length(to);
  // On top of the target the difference is too short to divide by, so the answer is zero rather
  // than an unstable direction.
  return length > 1e-4f ? to / length : glm::vec3(0.0f);
}

// Places the camera behind and above the camera point, higher the faster the boat moves, and aims
// it at the boat.
void BoatControllerSystem::cameraUpdate(BoatComponent& boat) {
  ecs::World& w = world();
  const ecs::Entity pointEntity = cameraPoints_.first();
  Transform* camera = MainCamera::Get(w);
  if (!pointEntity || camera == nullptr) return;
  CameraPointComponent& point = w.get<CameraPointComponent>(pointEntity);
  if (point.transform == nullptr) return;
  const float velocity = boat.rb != nullptr ? glm::length(boat.rb->velocity) : 0.0f;
  // Each call moves the height 5% toward its goal. At velocity 20 the goal is 130, so a height of
  // 100 becomes 101.5; sudden speed changes therefore do not jerk the view.
  CurrentY = CurrentY * 0.95f + (velocity * 1.5f + 100.0f) * 0.05f;
  const glm::vec3 boatPosition = boat.transform->position();
  // With the constraint off the point stays where it is, and the camera is placed from there while
  // still looking at the boat.
  if (point.positionConstraint.enabled) point.transform->setPosition(boatPosition);
  camera->setPosition(point.transform->position() + glm::vec3(0.0f, CurrentY, -54.0f));
  camera->lookAt(boatPosition, glm::vec3(0.0f, 1.0f, 0.0f));
}

// Pitch and volume move 7% per call toward targets computed on the previous call, so the engine
// swells rather than jumps. From silence with a target of 0.65 the first step gives about 0.046; a
// velocity of 50 aims at pitch 1.2.
void BoatControllerSystem::soundUpdate(BoatComponent& boat) {
  currentEngineSoundPitch = currentEngineSoundPitch * 0.93f + targetEngineSoundPitch * 0.07f;
  currentEngineSoundVolume = currentEngineSoundVolume * 0.93f + targetEngineSoundVolume * 0.07f;
  const float velocity = boat.rb != nullptr ? glm::length(boat.rb->velocity) : 0.0f;
  targetEngineSoundVolume = boat.speed > 0.0f ? 0.65f : 0.0f;
  targetEngineSoundPitch = velocity * 0.012f + 0.6f;
  if (boat.engineSound != nullptr) {
    boat.engineSound->volume = currentEngineSoundVolume;
    boat.engineSound->pitch = currentEngineSoundPitch;
  }
}

void BoatControllerSystem::statsUpdate(BoatComponent& boat) {
  const float e = frozenEfficiency(boat);
  // Kept so that the end of the method can tell whether the capacity changed.
  const float cargoBefore = boat.cargo;
  boat.health = BoatStats::GetHealth();
  // Cold never takes the speed below 10: efficiency 0.4 on a speed of 20 gives 8, which is raised
  // to 10.
  boat.speed = std::max(10.0f, e * BoatStats::GetSpeed());
  boat.cargo = BoatStats::GetCargo();
  // The exponents make cold weigh differently on each stat. At efficiency 0.5 the power falls to
  // about 0.30 of its value, while the radius below keeps about 0.57.
  boat.power = std::pow(e, 1.75f) * BoatStats::GetPower();
  boat.radius = std::pow(e, 0.8f) * BoatStats::GetRadius();
  boat.fuel = Balance::GetValue(S::fuel, -1);
  boat.crewSize = static_cast<std::int32_t>(std::trunc(Balance::GetValue(S::crewSize, -1)));
  boat.AnimControl();
  if (boat.radiusUi != nullptr) boat.radiusUi->setLocalScale(glm::vec3(boat.radius / 15.0f));
  // Waits for the extras and then runs once, so the saved values are compared with complete stats
  // and not with partly loaded ones.
  if (!savedStatsChecked_ && BoatStats::ExtrasLoaded()) {
    BoatInitializer::CheckSavedStats(world(), boat.fuel, boat.health, boat.cargo, true);
    savedStatsChecked_ = true;
  }
  // Subscribers of the weight (the cargo bar) refresh to the new capacity.
  if (boat.cargo != cargoBefore) currentCargo->setValue(currentCargo->value());
}

void BoatControllerSystem::modelUpdate(BoatComponent& boat) {
  const int tier = static_cast<int>(attributeValue(AttributeId::boatEvolutionLvl));
  // oldTier starts at 0, so at tier 0 the models stay as the scene set them.
  if (tier == oldTier || boat.boats.empty()) return;
  // A tier beyond the list shows the last model: tier 7 with five models gives index 4. oldTier
  // still stores 7, so the swap is not repeated each frame.
  const int shown = std::clamp(tier, 0, static_cast<int>(boat.boats.size()) - 1);
  for (SceneObject* model : boat.boats)
    if (model != nullptr) model->setActive(false);
  if (SceneObject* model = boat.boats[static_cast<std::size_t>(shown)]) {
    model->setActive(true);
    // BoatHealthSystem tints through this mesh and CameraRangeSystem measures the hull by it, so
    // it has to follow the visible model. A model without children leaves the former mesh in
    // place.
    if (model->transform().childCount() > 0)
      boat.boatMesh = model->transform().child(0)->object().part<Visual>();
  }
  oldTier = tier;
  ecs::World& w = world();
  // Rods count as not initialized again after a model change. The filter does not ask for the
  // removed marker, so the loop's own set does not change.
  for (ecs::Entity rod : rods_) w.remove<InitializedMarker>(rod);
}

void BoatSizeSystem::onAwake() {
  boats_ = world().filter().with<BoatComponent>().build();
  if (Variables* v = Variables::instance) {
    if (IntVariable* const* level = v->statCurrentLevel.find(buy_types::StatType::boatSize))
      currentCargoLevel = *level;
  }
  // Starts the model toward its stat at once, without waiting for a level to be published.
  resize();
}

void BoatSizeSystem::onUpdate(float) {
  if (currentCargoLevel != nullptr && currentCargoLevel->isPublished()) resize();
}

// Tweens the model to its stat at 0.5 scale units per second, so going from 1 to 1.5 takes one
// second.
void BoatSizeSystem::resize() {
  const ecs::Entity e = boats_.first();
  if (!e) return;
  Transform* model = world().get<BoatComponent>(e).modelParent;
  if (model == nullptr) return;
  auto& tw = tween::tweens();
  // Ends a resize still running, which would otherwise keep writing the scale. The scale read next
  // is the one on screen, so the new tween starts without a jump.
  tw.kill(model);
  const float from = model->localScale().x;
  const float to = Balance::GetValue(S::boatSize, -1);
  const float duration = std::abs(to - from) / 0.5f;
  if (duration <= 0.0f) return;
  tw.value(from, to, duration, [model](float s) { model->setLocalScale(glm::vec3(s)); }).setTarget(model);
}

void SetCanvasCameraSystem::onAwake() {
  cameras_ = world().filter().with<CameraComponent, MainCameraMarker>().build();
  canvases_ = world().filter().with<CanvasComponent, SetCameraMarker>().build();
}

// Markers stay until a main camera exists, so canvases that came earlier are released on a later
// frame.
void SetCanvasCameraSystem::onUpdate(float) {
  // Screen canvases are drawn over the main camera's view by the window; the marker only says a
  // canvas still waits for it.
  if (cameras_.empty()) return;
  for (ecs::Entity canvas : canvases_) world().remove<SetCameraMarker>(canvas);
}

// Lowers the height until the hull fills at least minBoatPixels. Hull 10, referenceHeight 1000,
// minBoatPixels 50 and a 90 degree view give a farthest distance of 100; with back 60 the highest
// point is 80, so a height of 120 becomes 80.
float boundedCameraHeight(float height, float back, float hullLength, float fovDegrees,
                          const CameraPointComponent& point) {
  const float tanHalf = std::tan(glm::radians(fovDegrees) * 0.5f);
  // Written as negated comparisons so that NaN is turned away together with zero and negative
  // values; the height then passes unchanged.
  if (!(point.minBoatPixels > 0.0f) || !(hullLength > 0.0f) || !(tanHalf > 0.0f)) return height;
  // A hull of length L at distance D spans L x referenceHeight / (2 D tan(fov / 2)) pixels.
  const float farthest = hullLength * point.referenceHeight / (2.0f * point.minBoatPixels * tanHalf);
  // Height and back are the legs of a right triangle with the distance as its long side. The floor
  // of zero covers a back offset already longer than the farthest distance.
  const float highest = std::sqrt(std::max(farthest * farthest - back * back, 0.0f));
  // lowestHeight wins over the pixel rule, and the outer min means the camera is never raised.
  return std::min(height, std::max(highest, point.lowestHeight));
}

void CameraRangeSystem::onUpdate(float) {
  ecs::World& w = world();
  const ecs::Entity boatEntity = boatFilter.first();
  const ecs::Entity pointEntity = cameraPoints_.first();
  Transform* camera = MainCamera::Get(w);
  if (!boatEntity || !pointEntity || camera == nullptr) return;
  if (fieldOfView_ == nullptr) {
    const auto* lens = camera->object().part<render::CameraPart>();
    if (lens == nullptr) return;
    // Keeps the address of the field rather than its value, so a changed field of view counts on
    // the next frame without another lookup.
    fieldOfView_ = &lens->fieldOfView;
  }
  const BoatComponent& boat = w.get<BoatComponent>(boatEntity);
  const CameraPointComponent& point = w.get<CameraPointComponent>(pointEntity);
  if (point.transform == nullptr || boat.transform == nullptr || boat.boatMesh == nullptr) return;
  const float scale = boat.modelParent != nullptr ? boat.modelParent->localScale().z : 1.0f;
  // The scale tweened by BoatSizeSystem enters here, so a grown boat lets the camera stand farther
  // off: size 8 at scale 1.5 counts as 12.
  const float hull = boat.boatMesh->size.y * scale;
  const glm::vec3 offset = camera->position() - point.transform->position();
  const float height = boundedCameraHeight(offset.y, std::abs(offset.z), hull, *fieldOfView_, point);
  if (height >= offset.y) return;
  camera->setPosition(point.transform->position() + glm::vec3(offset.x, height, offset.z));
  // A lower camera sees the boat at a flatter angle, so the aim must be set again after the move.
  camera->lookAt(boat.transform->position(), glm::vec3(0.0f, 1.0f, 0.0f));
}

void CameraRangeSystem::onAwake() {
  boatFilter = world().filter().with<BoatComponent>().build();
  cameraPoints_ = world().filter().with<CameraPointComponent>().build();
  if (Variables* v = Variables::instance)
    if (IntVariable* const* level = v->statCurrentLevel.find(buy_types::StatType::speed)) speedLevel = *level;
}

}  // namespace dh::game
