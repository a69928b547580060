/*
 * Holds keyframes in time order and works out the curve's value at a given time. The constructors
 * and addKey keep keys_ sorted, and evaluate needs that order for its binary search.
 */
#include "engine/tween/animation_curve.hpp"

#include <algorithm>

namespace dh::tween {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys sharing a time keep the order they were given in; inside the curve, the last
  // of them sets the value from that time on.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Two keys at the same time have no slope; 0 avoids the division by zero.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve{{t0, v0, 0.0f, slope, true}, {t1, v1, slope, 0.0f, true}};
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve{{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}};
}

void AnimationCurve::addKey(const Keyframe& key) {
  // Goes after keys of the same time, matching the constructor's stable sort.
  const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                   [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, key);
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  // A time strictly between the first and last key puts next past the first key and before the
  // end, so both neighbours exist.
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  const float s = (time - a.time) / span;
  if (a.linear) return a.value * (1.0f - s) + b.value * s;
  // Cubic Hermite with the tangents scaled to the segment's length.
  const float s2 = s * s;
  const float s3 = s2 * s;
  // From (0, 0) to (2, 10) with flat tangents, time 0.5 gives s = 0.25, h01 = 0.15625 and a result
  // of 1.5625.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace dh::tween
