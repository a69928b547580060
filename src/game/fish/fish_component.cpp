/*
 * Translates the fish enumerations to names and keeps a fish's model in step with its record.
 * FishCtrlInit caches the control object, model and animator with the objects' ids; AnimControll
 * has ctrlStillFound check that cache when the scene's structure has changed, then feeds the
 * animator. ChangeModelColor and InitStartColor work on the cached model, so they have no effect
 * until a lookup has found one.
 */
#include "game/fish/fish_component.hpp"

#include <algorithm>
#include <array>

#include "engine/scene/animator.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/fish/stick_man_color_changer.hpp"

namespace dh::game {

namespace {
// The position in the array is the enumeration's number, used in both directions: the order must
// match the enum.
constexpr std::array<std::string_view, 8> classNames = {"normalSlow",  "normalFast",          "escaperSlow",
                                                        "escaperFast", "attackerSlow",        "attackerFast",
                                                        "easyFish",    "attackerAcceleration"};
constexpr std::array<std::string_view, 3> behaviorNames = {"normal", "attacker", "escaper"};
}  // namespace

std::string_view fishMomementClassName(FishMomementClasses value) {
  // A negative number becomes a huge unsigned one here, so the single bound test turns away both
  // ends and yields an empty name.
  auto i = static_cast<std::size_t>(value);
  return i < classNames.size() ? classNames[i] : std::string_view{};
}

std::optional<FishMomementClasses> parseFishMomementClass(std::string_view name) {
  for (std::size_t i = 0; i < classNames.size(); ++i) {
    if (classNames[i] == name) return static_cast<FishMomementClasses>(i);
  }
  return std::nullopt;
}

std::string_view fishBehaviorTypeName(FishBehaviorType value) {
  auto i = static_cast<std::size_t>(value);
  return i < behaviorNames.size() ? behaviorNames[i] : std::string_view{};
}

}  // namespace dh::game

namespace dh::game {

namespace {
constexpr std::string_view ctrlName = "Stickman_heads_sphere_1";
constexpr std::string_view modelName = "StickMan";

// The model's renderer may sit on the model object or below it.
Material* modelMaterial(const SceneObject* model) {
  return model != nullptr ? model->partInChildren<Material>() : nullptr;
}
}  // namespace

void FishComponent::FishCtrlInit() {
  // Each lookup starts from the one before, so a missing control object also clears the model, the
  // animator and both ids instead of leaving old ones.
  Transform* ctrl = transform != nullptr ? transform->findDescendant(ctrlName) : nullptr;
  _goCtrlFish = ctrl != nullptr ? &ctrl->object() : nullptr;
  Transform* model = ctrl != nullptr ? ctrl->find(modelName) : nullptr;
  _goModel = model != nullptr ? &model->object() : nullptr;
  _ctrlAnimator = _goCtrlFish != nullptr ? _goCtrlFish->part<Animator>() : nullptr;
  _ctrlFishId = _goCtrlFish != nullptr ? _goCtrlFish->id() : ObjectId{};
  _modelId = _goModel != nullptr ? _goModel->id() : ObjectId{};
}

bool FishComponent::ctrlStillFound() const {
  if (_goCtrlFish == nullptr || transform == nullptr) return false;
  // A record copied from another fish carries that fish's objects: they must sit below this one.
  const SceneGraph& graph = transform->object().graph();
  // The id is looked up first and only compared with the stored pointer. If the object was
  // destroyed, the test stops there and the pointer is not followed.
  if (graph.get(_ctrlFishId) != _goCtrlFish || _goCtrlFish->name() != ctrlName ||
      _goCtrlFish->transform().parent() == nullptr || !_goCtrlFish->transform().parent()->isChildOf(*transform))
    return false;
  // When no model was found, the control object alone decides; otherwise the model passes the same
  // id test before its name and parent are read.
  return _goModel == nullptr ||
         (graph.get(_modelId) == _goModel && _goModel->name() == modelName && _goModel->parent() == _goCtrlFish);
}

void FishComponent::ChangeModelColor(const Color& color) {
  if (Material* m = modelMaterial(_goModel)) m->setColor("_Color", color);
}

void FishComponent::InitStartColor() {
  if (const Material* m = modelMaterial(_goModel)) FishAliveColor = m->getColor("_Color");
}

void FishComponent::GetColorFromSpawner() {
  Transform* parent = transform != nullptr ? transform->parent() : nullptr;
  if (const auto* changer =
          parent != nullptr ? parent->object().behaviour<StickManColorChanger>() : nullptr) {
    // The parent's settings overwrite those in the record; without a colour changer the record
    // keeps its own, and its own colour is painted below.
    _clrFishColor = changer->_clrStickMan;
    FishClass = changer->_fmcStickmanType;
    behaviorType = changer->_fbtStickType;
    health = changer->_fHealth;
    damage = changer->_fDamage;
    detectionRadius = changer->_fDetectionRadius;
  }
  ChangeModelColor(_clrFishColor);
}

void FishComponent::AnimControll() {
  // Nothing was made, destroyed, renamed or moved in the hierarchy since the last check: what was
  // found then still stands.
  const std::uint64_t version = transform != nullptr ? transform->object().graph().structureVersion() : 0;
  // The transform is compared too: a copied record can hold the current version yet have been
  // checked for another fish.
  if (_goCtrlFish == nullptr || version != _ctrlCheckedAt || _ctrlCheckedFor != transform) {
    if (!ctrlStillFound()) FishCtrlInit();
    _ctrlCheckedAt = version;
    _ctrlCheckedFor = transform;
  }
  Animator* animator = _ctrlAnimator;
  if (animator == nullptr) return;
  animator->setBool("isMoving", fFishSpeed > 0.0f);
  const bool active = activeStateTimer.isActive();
  // A chase raises the reference as it lasts: speed 6 after 2 seconds at 0.5 per second gives 7.
  const float reference =
      (active ? activeState.speed : normalState.speed) + attackTimer * additionalSpeedPerSec;
  // A still fish with no reference speed (a template nobody generated) is at rest, not NaN.
  const float ratio = fFishSpeed == 0.0f && reference == 0.0f ? 0.0f : fFishSpeed / reference;
  // The active state shifts the value up by 1: speed 3 against a reference of 6 gives 0.5 when
  // calm and 1.5 when active. fFishSpeed adds up the axes, so a diagonal swim can pass a ratio of
  // 1; the clamp caps the result at 2.
  animator->setFloat("Speed", std::clamp(ratio + (active ? 1.0f : 0.0f), 0.0f, 2.0f));
}

}  // namespace dh::game
