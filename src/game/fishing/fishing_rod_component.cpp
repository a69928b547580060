/*
 * Draws the fishing hand as a two-point line with a hook object at its end. The component's catch
 * stretches the line toward a fish a little more on each call, while the provider's version
 * reaches it at once. RodReturner, called once per frame, shortens the line back to the rod and
 * then hides it. The line's second point is working state, as each return step starts from where
 * the last one left it. The file also reads animation curves from JSON.
 */
#include "game/fishing/fishing_rod_component.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

#include "engine/core/time.hpp"
#include "engine/scene/line_renderer.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/transform.hpp"

namespace dh::game {

namespace {
void setHandVisible(FishingRodComponent& rod, bool visible) {
  if (rod.rodLine != nullptr) rod.rodLine->enabled = visible;
  if (rod._goEndOfHand != nullptr) rod._goEndOfHand->setActive(visible);
}

void faceHorizontally(SceneObject* hook, glm::vec3 direction) {
  // A direction that is almost vertical has no usable heading once flattened, so the hook keeps
  // the one it had.
  if (hook == nullptr) return;
  direction.y = 0.0f;
  if (glm::length(direction) > 1e-4f) hook->transform().setForward(glm::normalize(direction));
}
}  // namespace

glm::vec3 FishingRodComponent::GetStartPos() const {
  if (rodTop != nullptr) return rodTop->position();
  return transform != nullptr ? transform->position() : glm::vec3(0.0f);
}

void FishingRodComponent::TryCatchFish(glm::vec3 boatPos, glm::vec3 fishPos, float radius, float /*healthRatio*/) {
  if (transform == nullptr) return;
  const ScenePhysics* physics = transform->object().graph().physics();
  // Nothing moves unless the line from boat to fish hits something; t and the line then stay as
  // they were.
  if (physics == nullptr || !physics->lineCast(boatPos, fishPos)) return;
  t = std::clamp(t + time().deltaTime * fAnimHandSpeed, 0.0f, 1.0f);
  const glm::vec3 v = fishPos + glm::vec3(0.0f, 5.0f, 0.0f) - boatPos;
  const float length = glm::length(v);
  const glm::vec3 u = length > 0.0f ? v / length : glm::vec3(0.0f);
  // The hand stops short of the fish by radius, and stays at the boat when the fish is nearer than
  // that. With length 12, radius 2 and a curve value of 0.5, the end is 5 units out.
  const float reach = std::max(length - radius, 0.0f);
  const float s = rodApproachCurve.evaluate(t);
  const glm::vec3 end = boatPos + u * reach * s;
  if (rodLine != nullptr) {
    rodLine->setPosition(0, boatPos);
    rodLine->setPosition(1, end);
  }
  if (_goEndOfHand != nullptr) {
    _goEndOfHand->transform().setPosition(end + glm::vec3(0.0f, 0.5f, 0.0f));
    faceHorizontally(_goEndOfHand, v);
  }
  setHandVisible(*this, true);
}

void FishingRodComponent::DisableHand() {
  // The next catch has to stretch out from the start of the curve again.
  t = 0.0f;
  setHandVisible(*this, false);
}

void FishingRodProvider::start() {
  FishingRodComponent& rod = live();
  rod.fHandLenth = 1.0f;
  rod._bStickManState = false;
  if (handTemplate) {
    const glm::vec3 at = rod.rodLine != nullptr ? rod.rodLine->getPosition(0) : transform().position();
    rod._goEndOfHand = &graph().instantiate(handTemplate, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &transform());
    // The hook stays hidden until a catch shows it together with the line.
    rod._goEndOfHand->setActive(false);
  }
}

void FishingRodProvider::RodReturner() {
  FishingRodComponent& rod = live();
  // Runs only while _bStickManState is set, and the last step below clears it.
  if (!rod._bStickManState || rod.transform == nullptr) return;
  const float dt = time().deltaTime;
  rod.fTime += dt * rod.fAnimHandSpeed;
  // The curve gives the shortening speed, so fHandLenth falls faster where the curve is higher; it
  // may pass below 0 and is clamped where it is used.
  rod.fHandLenth -= dt * rod.acAnimHandChange.evaluate(rod.fTime);
  const glm::vec3 p0 = rod.transform->position();
  const glm::vec3 old = rod.rodLine != nullptr ? rod.rodLine->getPosition(1) : p0;
  // The fraction applies to the line's present length, so steps compound: a length of 10 with
  // fHandLenth 0.9 and then 0.8 becomes 9, then 7.2.
  const glm::vec3 p1 = p0 + (old - p0) * std::clamp(rod.fHandLenth, 0.0f, 1.0f);
  if (rod.rodLine != nullptr) {
    rod.rodLine->setPosition(0, p0);
    rod.rodLine->setPosition(1, p1);
  }
  if (rod._goEndOfHand != nullptr) {
    rod._goEndOfHand->transform().setPosition(p1);
    faceHorizontally(rod._goEndOfHand, p1 - p0);
  }
  // Close enough counts as returned. Time and length go back to their starting values, or the next
  // return would begin already shortened.
  if (glm::distance(p0, p1) < FishingRodComponent::DistanceEpsilon) {
    rod.fTime = 0.0f;
    rod.DisableHand();
    rod._bStickManState = false;
    rod.fHandLenth = 1.0f;
  }
}

void FishingRodProvider::TryCatchFish(glm::vec3 boatPos, glm::vec3 fishPos) {
  FishingRodComponent& rod = live();
  glm::vec3 end = fishPos;
  if (const ScenePhysics* physics = graph().physics()) {
    const glm::vec3 to = fishPos - boatPos;
    const float length = glm::length(to);
    // The line ends on the surface of a trigger if that is the first thing hit; otherwise it runs
    // to the fish's position. The length check avoids dividing by zero.
    if (length > 0.0f)
      if (SceneHit hit = physics->rayCast(boatPos, to / length, length); hit && hit.isTrigger) end = hit.point;
  }
  if (rod.rodLine != nullptr) {
    rod.rodLine->setPosition(0, boatPos);
    rod.rodLine->setPosition(1, end);
  }
  if (rod._goEndOfHand != nullptr) {
    Transform& hook = rod._goEndOfHand->transform();
    hook.setPosition(end + glm::vec3(0.0f, 0.5f, 0.0f));
    const glm::vec2 a(0.0f, boatPos.z);
    const glm::vec2 b(fishPos.x - boatPos.x, fishPos.z - boatPos.z);
    float angle = 0.0f;
    // A zero-length vector has no angle, so 0 stays. The clamp keeps rounding from pushing the
    // cosine outside acos's range, which would give NaN.
    if (glm::length(a) > 0.0f && glm::length(b) > 0.0f)
      angle = std::acos(std::clamp(glm::dot(a, b) / (glm::length(a) * glm::length(b)), -1.0f, 1.0f)) * 180.0f /
              std::numbers::pi_v<float>;
    hook.setEulerAngles({33.0f, 0.0f, fishPos.x < boatPos.x ? angle : -angle});
  }
  setHandVisible(rod, true);
}

}  // namespace dh::game

namespace dh {

// Keys come in two forms, which one list may mix: [0.5, 2] is a linear key at time 0.5 with value
// 2, while an object may also set tangents and is not linear unless it says so. Fields left out of
// an object take 0.
void FieldCodec<tween::AnimationCurve>::read(const nlohmann::json& j, tween::AnimationCurve& curve, ReadContext& ctx) {
  if (!j.is_array()) fields::expected(ctx, "a list of curve keys", j);
  std::vector<tween::Keyframe> keys;
  for (const nlohmann::json& k : j) {
    tween::Keyframe key;
    if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number()) {
      key.time = k[0].get<float>();
      key.value = k[1].get<float>();
      key.linear = true;
    } else if (k.is_object()) {
      key.time = k.value("time", 0.0f);
      key.value = k.value("value", 0.0f);
      key.inTangent = k.value("inTangent", 0.0f);
      key.outTangent = k.value("outTangent", 0.0f);
      key.linear = k.value("linear", false);
    } else {
      fields::expected(ctx, "a curve key [time, value] or {\"time\", \"value\", ...}", k);
    }
    keys.push_back(key);
  }
  // The curve is replaced as a whole, so its earlier keys are gone; an empty list gives a curve
  // built from no keys.
  curve = tween::AnimationCurve(std::move(keys));
}

}  // namespace dh
