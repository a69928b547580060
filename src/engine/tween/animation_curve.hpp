#pragma once
// A designer-drawn curve: keys with in/out tangents, cubic Hermite between keys (or a straight line
// when the left key says so). Outside the first and last key the curve holds the end values.
#include <initializer_list>
#include <vector>

namespace dh::tween {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at this key (value per unit of time)
  float outTangent = 0.0f;  // slope leaving this key
  bool linear = false;      // the segment leaving this key is a straight line, tangents ignored
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight line from (t0, v0) to (t1, v1); and the smooth 0 -> 1 curve designers start from.
  [[nodiscard]] static AnimationCurve linear(float t0, float v0, float t1, float v1);
  [[nodiscard]] static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);

  // Keys are kept sorted by time.
  void addKey(const Keyframe& key);
  [[nodiscard]] const std::vector<Keyframe>& keys() const { return keys_; }
  [[nodiscard]] bool empty() const { return keys_.empty(); }

  // 0 when the curve has no key.
  [[nodiscard]] float evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace dh::tween
