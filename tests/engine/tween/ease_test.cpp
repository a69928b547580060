#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "engine/tween/animation_curve.hpp"
#include "engine/tween/easing.hpp"

namespace dh::tween {
namespace {

struct EaseCase {
  Ease ease;
  std::array<float, 3> at;  // values at t = 0.25, 0.5, 0.75 from the closed forms
};

TEST(Ease, EveryFamilyMatchesItsClosedFormAndPinsTheEnds) {
  const EaseCase cases[] = {
      {Ease::Linear, {0.25f, 0.5f, 0.75f}},
      {Ease::InSine, {0.0761205f, 0.2928932f, 0.6173166f}},
      {Ease::OutSine, {0.3826834f, 0.7071068f, 0.9238795f}},
      {Ease::InOutSine, {0.1464466f, 0.5000000f, 0.8535534f}},
      {Ease::InQuad, {0.0625000f, 0.2500000f, 0.5625000f}},
      {Ease::OutQuad, {0.4375000f, 0.7500000f, 0.9375000f}},
      {Ease::InOutQuad, {0.1250000f, 0.5000000f, 0.8750000f}},
      {Ease::InCubic, {0.0156250f, 0.1250000f, 0.4218750f}},
      {Ease::OutCubic, {0.5781250f, 0.8750000f, 0.9843750f}},
      {Ease::InOutCubic, {0.0625000f, 0.5000000f, 0.9375000f}},
      {Ease::InQuart, {0.0039062f, 0.0625000f, 0.3164062f}},
      {Ease::OutQuart, {0.6835938f, 0.9375000f, 0.9960938f}},
      {Ease::InOutQuart, {0.0312500f, 0.5000000f, 0.9687500f}},
      {Ease::InExpo, {0.0055243f, 0.0312500f, 0.1767767f}},
      {Ease::OutExpo, {0.8232233f, 0.9687500f, 0.9944757f}},
      {Ease::InOutExpo, {0.0156250f, 0.5000000f, 0.9843750f}},
      {Ease::InCirc, {0.0317542f, 0.1339746f, 0.3385622f}},
      {Ease::OutCirc, {0.6614378f, 0.8660254f, 0.9682458f}},
      {Ease::InOutCirc, {0.0669873f, 0.5000000f, 0.9330127f}},
      {Ease::InBack, {-0.0641366f, -0.0876975f, 0.1825903f}},
      {Ease::OutBack, {0.8174097f, 1.0876975f, 1.0641366f}},
      {Ease::InOutBack, {-0.0996818f, 0.5000000f, 1.0996818f}},
      {Ease::InBounce, {0.0273438f, 0.2343750f, 0.5273438f}},
      {Ease::OutBounce, {0.4726562f, 0.7656250f, 0.9726562f}},
      {Ease::InOutBounce, {0.1171875f, 0.5000000f, 0.8828125f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(easeName(c.ease)));
    EXPECT_EQ(evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(evaluate(c.ease, 1.0f), 1.0f);
    EXPECT_NEAR(evaluate(c.ease, 0.25f), c.at[0], 1e-5f);
    EXPECT_NEAR(evaluate(c.ease, 0.5f), c.at[1], 1e-5f);
    EXPECT_NEAR(evaluate(c.ease, 0.75f), c.at[2], 1e-5f);
    EXPECT_EQ(easeFromName(easeName(c.ease)), c.ease);
  }
  EXPECT_FALSE(easeFromName("OutBouncy").has_value());
}

struct EaseSample {
  float t;
  float value;
};

// The bounce is four parabolic arcs (breaks at 1/2.75, 2/2.75 and 2.5/2.75); the quarter points above
// miss the last one entirely. One sample per arc of each form, the in-out form on both halves. The
// values come from the published closed forms evaluated in double precision (a short Python script).
TEST(Ease, EveryArcOfTheBounceMatchesItsClosedForm) {
  const std::pair<Ease, std::vector<EaseSample>> cases[] = {
      {Ease::OutBounce, {{0.2f, 0.3025000f}, {0.6f, 0.7725000f}, {0.8f, 0.9400000f}, {0.95f, 0.9845312f}}},
      {Ease::InBounce, {{0.05f, 0.0154688f}, {0.2f, 0.0600000f}, {0.4f, 0.2275000f}, {0.8f, 0.6975000f}}},
      {Ease::InOutBounce,
       {{0.02f, 0.0077000f},
        {0.1f, 0.0300000f},
        {0.3f, 0.0450000f},
        {0.45f, 0.4621875f},
        {0.55f, 0.5378125f},
        {0.7f, 0.9550000f},
        {0.9f, 0.9700000f},
        {0.98f, 0.9923000f}}},
  };
  for (const auto& [ease, samples] : cases) {
    for (const EaseSample& s : samples)
      EXPECT_NEAR(evaluate(ease, s.t), s.value, 1e-5f) << easeName(ease) << " at " << s.t;
  }
}

TEST(AnimationCurve, HermiteKeysLinearKeysAndHeldEnds) {
  // Flat tangents: the smooth step 3s^2 - 2s^3.
  const AnimationCurve smooth = AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_NEAR(smooth.evaluate(0.25f), 0.15625f, 1e-6f);
  EXPECT_NEAR(smooth.evaluate(0.5f), 0.5f, 1e-6f);
  // Tangents equal to the slope give the straight line even through Hermite.
  const AnimationCurve sloped{{0.0f, 0.0f, 2.0f, 2.0f}, {2.0f, 4.0f, 2.0f, 2.0f}};
  EXPECT_NEAR(sloped.evaluate(0.5f), 1.0f, 1e-6f);
  // A bump: up to 1 at the middle and back, held outside the keys.
  AnimationCurve bump{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
  bump.addKey({0.5f, 1.0f, 0.0f, 0.0f});
  EXPECT_NEAR(bump.evaluate(0.5f), 1.0f, 1e-6f);
  EXPECT_NEAR(bump.evaluate(0.25f), 0.5f, 1e-6f);
  EXPECT_EQ(bump.evaluate(-1.0f), 0.0f);
  EXPECT_EQ(bump.evaluate(3.0f), 0.0f);
  const AnimationCurve line = AnimationCurve::linear(0.0f, 10.0f, 1.0f, 20.0f);
  EXPECT_NEAR(line.evaluate(0.3f), 13.0f, 1e-5f);
  EXPECT_EQ(AnimationCurve().evaluate(0.5f), 0.0f);
}

TEST(TweenerEasingData, UsesTheCurveOnlyWhenEnabled) {
  TweenerEasingData d;
  d.ease = Ease::InQuad;
  d.animationCurve = AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_NEAR(d.easing().evaluate(0.5f), 0.25f, 1e-6f);
  d.enabledAnimationCurve = true;
  EXPECT_NEAR(d.easing().evaluate(0.5f), 0.5f, 1e-6f);
}

}  // namespace
}  // namespace dh::tween
