/*
 * Turns linear progress into eased progress and maps easings to and from their names. Most
 * families are written once, as an "in" curve; outOf and inOut derive the other two forms by
 * mirroring it, and evaluate picks the formula for each enum value. The names table serves both
 * lookups.
 */
#include "engine/tween/ease.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace dh::tween {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float backC1 = 1.70158f;
constexpr float backC2 = backC1 * 1.525f;
// One more than backC1, so that inBack comes to 1 at t = 1.
constexpr float backC3 = backC1 + 1.0f;

// Four parabolas of equal curvature, each shifted to its own centre and raised so that neighbours
// meet at 1. At t = 1 / 2.75, for example, the first gives 1 and the second 0.25 + 0.75.
float outBounce(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

float inOut(float t, float (*in)(float)) {
  return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float inSine(float t) {
  return 1.0f - std::cos(t * pi * 0.5f);
}
float inQuad(float t) {
  return t * t;
}
float inCubic(float t) {
  return t * t * t;
}
float inQuart(float t) {
  return t * t * t * t;
}
// The power alone would give 2^-10 at t = 0, not 0, hence the separate case.
float inExpo(float t) {
  return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
}
// The max keeps a rounding error from putting a negative number under the root.
float inCirc(float t) {
  return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
}
// Dips to about -0.1 near t = 0.42 before it rises to 1.
float inBack(float t) {
  return backC3 * t * t * t - backC1 * t * t;
}
float inBounce(float t) {
  return 1.0f - outBounce(1.0f - t);
}

// The "in" curve turned by half a turn: with inQuad, t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
float outOf(float t, float (*in)(float)) {
  return 1.0f - in(1.0f - t);
}

// A new Ease needs a row here and a larger array size; without its row, easeFromName does not find
// it and easeName answers "Linear".
constexpr std::array<std::pair<Ease, std::string_view>, 25> names{{
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},     {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},     {Ease::InQuad, "InQuad"},     {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},   {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},   {Ease::InQuart, "InQuart"},   {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},   {Ease::InExpo, "InExpo"},     {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InCirc, "InCirc"},     {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},     {Ease::InBack, "InBack"},     {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

// Between the ends the result may leave [0, 1], as the Back family does, so callers must cope with
// overshoot. A NaN t fails the first test and gives 0.
float evaluate(Ease ease, float t) {
  // The ends are pinned so that every tween lands exactly on its start and end values.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return inSine(t);
    case Ease::OutSine:
      // The same curve as outOf with inSine, in closed form.
      return std::sin(t * pi * 0.5f);
    case Ease::InOutSine:
      return -(std::cos(pi * t) - 1.0f) * 0.5f;
    case Ease::InQuad:
      return inQuad(t);
    case Ease::OutQuad:
      return outOf(t, inQuad);
    case Ease::InOutQuad:
      return inOut(t, inQuad);
    case Ease::InCubic:
      return inCubic(t);
    case Ease::OutCubic:
      return outOf(t, inCubic);
    case Ease::InOutCubic:
      return inOut(t, inCubic);
    case Ease::InQuart:
      return inQuart(t);
    case Ease::OutQuart:
      return outOf(t, inQuart);
    case Ease::InOutQuart:
      return inOut(t, inQuart);
    case Ease::InExpo:
      return inExpo(t);
    case Ease::OutExpo:
      return outOf(t, inExpo);
    case Ease::InOutExpo:
      return inOut(t, inExpo);
    case Ease::InCirc:
      return inCirc(t);
    case Ease::OutCirc:
      return outOf(t, inCirc);
    case Ease::InOutCirc:
      return inOut(t, inCirc);
    case Ease::InBack:
      return inBack(t);
    case Ease::OutBack:
      return outOf(t, inBack);
    case Ease::InOutBack: {
      // The in-out form overshoots more than the plain one (its own constant).
      if (t < 0.5f) return (2.0f * t) * (2.0f * t) * ((backC2 + 1.0f) * 2.0f * t - backC2) * 0.5f;
      // u runs from -1 to 0 over the second half; both halves give 0.5 at t = 0.5.
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((backC2 + 1.0f) * u + backC2) + 2.0f) * 0.5f;
    }
    case Ease::InBounce:
      return inBounce(t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      return inOut(t, inBounce);
  }
  // Reached only with a value outside the enum, which then eases linearly.
  return t;
}

// The match is exact, including case; an unknown name gives nullopt, so the caller chooses the
// fallback.
std::optional<Ease> easeFromName(std::string_view name) {
  for (const auto& [ease, n] : names)
    if (n == name) return ease;
  return std::nullopt;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view easeName(Ease ease) {
  for (const auto& [e, n] : names)
    if (e == ease) return n;
  return "Linear";
}

}  // namespace dh::tween
