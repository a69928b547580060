#pragma once
// Named easing functions. Each maps the linear progress t in [0, 1] to the eased progress; every
// family is exact at the ends (0 -> 0, 1 -> 1) so that a tween lands on its end value.
#include <optional>
#include <string_view>

namespace dh::tween {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

[[nodiscard]] float evaluate(Ease ease, float t);

// Content names the easings as they are spelled in the enum ("OutBounce", "InOutQuad").
[[nodiscard]] std::optional<Ease> easeFromName(std::string_view name);
[[nodiscard]] std::string_view easeName(Ease ease);

}  // namespace dh::tween
