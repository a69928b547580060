#pragma once
// How a tween maps time to progress: a named ease, or a designer curve over t in [0, 1].
#include <memory>

#include "engine/tween/animation_curve.hpp"
#include "engine/tween/ease.hpp"

namespace dh::tween {

struct Easing {
  Ease ease = Ease::OutQuad;
  std::shared_ptr<const AnimationCurve> curve;  // when set, used instead of `ease`

  Easing() = default;
  Easing(Ease e) : ease(e) {}  // NOLINT(google-explicit-constructor): Ease reads as an Easing
  explicit Easing(AnimationCurve c) : curve(std::make_shared<const AnimationCurve>(std::move(c))) {}

  [[nodiscard]] float evaluate(float t) const {
    return curve ? curve->evaluate(t) : tween::evaluate(ease, t);
  }
};

// A widget behaviour's easing setting as designers fill it in: the curve when enabled, else the
// named ease.
struct TweenerEasingData {
  bool enabledAnimationCurve = false;
  AnimationCurve animationCurve;
  Ease ease = Ease::OutQuad;

  [[nodiscard]] Easing easing() const {
    return enabledAnimationCurve ? Easing(animationCurve) : Easing(ease);
  }
};

}  // namespace dh::tween
