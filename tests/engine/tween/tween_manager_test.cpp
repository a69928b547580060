/*
 * Moves tweens forward with hand-chosen time steps and checks the variables they write, the
 * handles they return and the callbacks they run. Each test builds its own manager, registers
 * tweens on the addresses of local variables, then passes scaled and real seconds to update() in
 * that order. No clock is read, so the results depend on those steps alone. The tweens write
 * through plain pointers, so a target has to outlive the updates that still touch it. End values
 * are compared exactly, values part way with a tolerance.
 */
#include "engine/tween/tween_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dh::tween {
namespace {

// Stopping 1e-4 short of the end keeps a float sum that lands just under `seconds` from adding one
// step too many.
void run(TweenManager& m, float seconds, float step = 0.1f) {
  for (float t = 0.0f; t < seconds - 1e-4f; t += step) m.update(step, step);
}

TEST(TweenManager, ReachesTheExactEndValueOfEveryKind) {
  TweenManager m;
  float f = 0.3f;
  glm::vec3 pos{0.1f, 0.2f, 0.3f};
  glm::vec4 col{1.0f, 0.0f, 0.0f, 1.0f};
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  const glm::quat endRot = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  m.to(&f, 0.7f, 1.0f).setEase(Ease::OutBack);
  m.move(&pos, {3.3f, -1.7f, 0.9f}, 1.0f).setEase(Ease::InOutQuad);
  m.color(&col, {1.0f, 0.98f, 1.0f, 1.0f}, 1.0f);
  m.rotate(&rot, endRot, 1.0f);
  for (int i = 0; i < 7; ++i) m.update(1.0f / 7.0f, 1.0f / 7.0f);
  // Seven sevenths may sum to slightly under 1 in floats, so this extra step carries the tweens
  // past their end. The exact comparisons below then demand the end value itself, since start +
  // (end - start) could be off by a rounding.
  m.update(0.01f, 0.01f);
  EXPECT_EQ(f, 0.7f);
  EXPECT_EQ(pos, glm::vec3(3.3f, -1.7f, 0.9f));
  EXPECT_EQ(col, glm::vec4(1.0f, 0.98f, 1.0f, 1.0f));
  EXPECT_EQ(rot, endRot);
  EXPECT_EQ(m.activeCount(), 0);
}

TEST(TweenManager, StartValueIsReadAfterTheDelay) {
  TweenManager m;
  float f = 0.0f;
  m.to(&f, 10.0f, 1.0f).setEase(Ease::Linear).setDelay(0.5f);
  m.update(0.4f, 0.4f);
  EXPECT_EQ(f, 0.0f);
  f = 5.0f;              // changed during the delay: the tween starts from here
  m.update(0.2f, 0.2f);  // 0.1 s into the tween
  // The 0.1 s left over after the delay counts towards the tween: 5 + (10 - 5) * 0.1 = 5.5. A
  // start value read at creation would give 1 instead.
  EXPECT_NEAR(f, 5.5f, 1e-4f);
  m.update(0.9f, 0.9f);
  EXPECT_EQ(f, 10.0f);
}

TEST(TweenManager, RestartAndYoyoLoops) {
  TweenManager m;
  float restart = 0.0f;
  float yoyo = 0.0f;
  int steps = 0;
  bool done = false;
  m.to(&restart, 1.0f, 1.0f).setEase(Ease::Linear).setLoops(3, LoopType::Restart);
  m.to(&yoyo, 1.0f, 1.0f)
      .setEase(Ease::Linear)
      .setLoops(2, LoopType::Yoyo)
      .onStepComplete([&] { ++steps; })
      .onComplete([&] { done = true; });
  // One update may cross a loop boundary. At 1.25 s both are a quarter into their second loop:
  // Restart is back at 0.25, Yoyo has come down to 1 - 0.25 = 0.75.
  m.update(1.25f, 1.25f);
  EXPECT_NEAR(restart, 0.25f, 1e-5f);
  EXPECT_NEAR(yoyo, 0.75f, 1e-5f);  // on its way back
  m.update(0.5f, 0.5f);
  EXPECT_NEAR(yoyo, 0.25f, 1e-5f);
  m.update(0.5f, 0.5f);
  EXPECT_EQ(yoyo, 0.0f);  // two yoyo loops end where they began
  EXPECT_TRUE(done);
  EXPECT_EQ(steps, 2);
  // Total time is now 3.25 s, past the third loop. The finished tween rests on its end value and
  // does not wrap round to 0.25.
  m.update(1.0f, 1.0f);
  EXPECT_EQ(restart, 1.0f);
  EXPECT_EQ(m.activeCount(), 0);
}

TEST(TweenManager, InfiniteLoopsKeepRunning) {
  TweenManager m;
  float f = 0.0f;
  Tween t = m.to(&f, 1.0f, 0.5f).setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo);
  // 10.25 s is 20.5 loops of 0.5 s. Twenty loops bring the yoyo back to 0, and half of the next
  // upward one gives 0.5.
  run(m, 10.25f, 0.05f);
  EXPECT_TRUE(t.isPlaying());
  EXPECT_NEAR(f, 0.5f, 1e-3f);
}

TEST(TweenManager, SpeedBasedDurationIsDistanceOverSpeed) {
  TweenManager m;
  glm::vec3 scale{1.0f, 1.0f, 1.0f};
  Tween t = m.scale(&scale, glm::vec3(1.0f, 1.0f, 3.0f), 0.5f).setSpeedBased().setEase(Ease::Linear);
  // The distance depends on the start value, which is read when the tween begins, so the duration
  // is checked after an update. One second of four is a quarter of the way: 1 + 2 * 0.25 = 1.5.
  m.update(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(t.duration(), 4.0f);  // 2 units at 0.5 per second
  EXPECT_NEAR(scale.z, 1.5f, 1e-5f);
  m.update(3.0f, 3.0f);
  EXPECT_EQ(scale.z, 3.0f);
}

TEST(TweenManager, DelayedCallsRunOnScaledOrRealTime) {
  TweenManager m;
  int scaled = 0;
  int real = 0;
  m.delayedCall(1.0f, [&] { ++scaled; });
  // The last argument puts this call on real time, the second value given to update().
  m.delayedCall(
      1.0f, [&] { ++real; }, true);
  for (int i = 0; i < 12; ++i) m.update(0.0f, 0.1f);  // time scale 0: the game is paused
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
  // Scaled time reaches 1 s only here. The real-time call has already fired and must not fire
  // again.
  m.update(1.0f, 1.0f);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(real, 1);
}

TEST(TweenManager, CallbacksRunInOrderAndCompleteJumpsToTheEnd) {
  TweenManager m;
  std::vector<std::string> log;
  float f = 0.0f;
  m.to(&f, 2.0f, 1.0f)
      .onStart([&] { log.push_back("start"); })
      .onUpdate([&] { log.push_back("update"); })
      .onStepComplete([&] { log.push_back("step"); })
      .onComplete([&] { log.push_back("complete"); })
      .onKill([&] { log.push_back("kill"); });
  m.update(0.5f, 0.5f);
  // The total of 1.1 s passes the end, so this single update logs the last four entries. The kill
  // callback also runs when a tween finishes by itself.
  m.update(0.6f, 0.6f);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update", "step", "complete", "kill"}));
  EXPECT_EQ(f, 2.0f);

  log.clear();
  float g = 0.0f;
  Tween u = m.to(&g, 3.0f, 1.0f).onComplete([&] { log.push_back("complete"); });
  // Both forms of complete() write the end value at once, without an update; passing false leaves
  // out the completion callback.
  u.complete(false);
  EXPECT_EQ(g, 3.0f);
  EXPECT_TRUE(log.empty());
  Tween v = m.to(&g, 5.0f, 1.0f).onComplete([&] { log.push_back("complete"); });
  v.complete();
  EXPECT_EQ(g, 5.0f);
  EXPECT_EQ(log, std::vector<std::string>{"complete"});
}

TEST(TweenManager, KillByTargetStopsOnlyThatTargetsTweens) {
  TweenManager m;
  struct Transform {
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
  } boat, other;
  int completed = 0;
  // setTarget() files the tween under an owner apart from the variable it writes, so one
  // kill(&boat) reaches both the position and the scale tween and returns 2.
  m.move(&boat.position, glm::vec3(10.0f), 1.0f).setTarget(&boat).onComplete([&] { ++completed; });
  m.scale(&boat.scale, 2.0f, 1.0f).setTarget(&boat).onComplete([&] { ++completed; });
  m.move(&other.position, glm::vec3(10.0f), 1.0f).setTarget(&other);
  m.update(0.5f, 0.5f);
  const glm::vec3 halfway = boat.position;
  EXPECT_TRUE(m.isTweening(&boat));
  EXPECT_EQ(m.kill(&boat), 2);
  m.update(1.0f, 1.0f);
  EXPECT_EQ(boat.position, halfway);  // stopped where it was
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(m.isTweening(&boat));
  EXPECT_EQ(other.position, glm::vec3(10.0f));

  m.scale(&boat.scale, 3.0f, 1.0f).setTarget(&boat).onComplete([&] { ++completed; });
  // With true, kill() first finishes the tween: the end value is written and onComplete runs,
  // unlike the plain kill above.
  EXPECT_EQ(m.kill(&boat, true), 1);
  EXPECT_EQ(boat.scale, glm::vec3(3.0f));
  EXPECT_EQ(completed, 1);
}

TEST(TweenManager, HandlesStaySafeAfterTheTweenEndsAndItsSlotIsReused) {
  TweenManager m;
  float a = 0.0f;
  float b = 0.0f;
  Tween old = m.to(&a, 1.0f, 0.1f);
  m.update(0.2f, 0.2f);
  EXPECT_FALSE(old.isActive());
  Tween fresh = m.to(&b, 1.0f, 1.0f);  // takes the freed record
  // These calls go through the handle of a finished tween whose record now belongs to `fresh`. If
  // one got through, `fresh` would be killed, finished early or held back 5 s, and b would not be
  // 1 after the next second.
  old.kill();
  old.complete();
  old.setDelay(5.0f).onComplete([] { FAIL() << "a stale handle reached a new tween"; });
  EXPECT_TRUE(fresh.isPlaying());
  m.update(1.0f, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_FALSE(Tween().isActive());
}

TEST(TweenManager, CallbacksMayKillThemselvesAndStartNewTweens) {
  TweenManager m;
  float alpha = 0.0f;
  // The red flash: up to 1, then back to 0, chained from the completion.
  m.fade(&alpha, 1.0f, 0.5f).onComplete([&] { m.fade(&alpha, 0.0f, 1.5f); });
  // The completion callback starts the second fade inside this update, yet alpha is still exactly
  // 1 afterwards; the new fade gets its time from the next update.
  m.update(0.5f, 0.5f);
  EXPECT_EQ(alpha, 1.0f);
  m.update(1.5f, 1.5f);
  EXPECT_EQ(alpha, 0.0f);

  float f = 0.0f;
  // Declared before the tween is made so that the callback can capture it by reference; by the
  // first update it holds the handle.
  Tween self;
  int updates = 0;
  self = m.to(&f, 1.0f, 1.0f).onUpdate([&] {
    ++updates;
    // The tween ends itself while the manager is still running it, and the calls added next
    // enlarge the pool. The update must not rely on the record's address, or on the tween being
    // alive, once the callback returns.
    self.kill();
    for (int i = 0; i < 100; ++i) m.delayedCall(0.0f, [] {});  // forces the pool to grow mid-update
  });
  m.update(0.1f, 0.1f);
  m.update(0.1f, 0.1f);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(self.isActive());
}

TEST(TweenManager, RelativeRotationAndValueTweens) {
  TweenManager m;
  glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
  m.rotateBy(&q, glm::vec3(0.0f, 90.0f, 0.0f), 1.0f);
  m.update(1.0f, 1.0f);
  // Angles are in degrees: 90 about y carries +z onto +x.
  const glm::vec3 forward = q * glm::vec3(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
  EXPECT_NEAR(forward.z, 0.0f, 1e-5f);

  std::vector<float> seen;
  // There is no variable to write; the callback receives the value once per update, the last one
  // being exactly 20.
  m.value(10.0f, 20.0f, 1.0f, [&](float v) { seen.push_back(v); }).setEase(Ease::Linear);
  m.update(0.5f, 0.5f);
  m.update(0.5f, 0.5f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 15.0f, 1e-5f);
  EXPECT_EQ(seen[1], 20.0f);

  glm::vec3 p{0.0f};
  m.move(&p, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f).setRelative();
  // A relative end is added to the value found at the start of the tween, not at creation, so the
  // result is 5 + 1 = 6.
  p = {5.0f, 0.0f, 0.0f};
  m.update(1.0f, 1.0f);
  EXPECT_EQ(p, glm::vec3(6.0f, 0.0f, 0.0f));
}

TEST(TweenManager, RotateByTurnsAboutZThenXThenYLikeTheScene) {
  TweenManager m;
  glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
  // The order shows in the result: turning about x first would leave the x axis alone, and z would
  // then send it to +y instead of +z.
  m.rotateBy(&q, glm::vec3(90.0f, 0.0f, 90.0f), 1.0f);
  m.update(1.0f, 1.0f);
  // z first sends x to y; x then sends y to z.
  const glm::vec3 right = q * glm::vec3(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(right.x, 0.0f, 1e-5f);
  EXPECT_NEAR(right.y, 0.0f, 1e-5f);
  EXPECT_NEAR(right.z, 1.0f, 1e-5f);
}

TEST(TweenManager, PathPassesThroughEveryWaypointAndEndsOnTheLast) {
  TweenManager m;
  glm::vec3 coin{0.0f};
  const std::vector<glm::vec3> points{{5.0f, 10.0f, 0.0f}, {10.0f, 0.0f, 0.0f}};
  m.path(&coin, points, 1.0f, PathOptions{10}).setEase(Ease::Linear);
  float highest = -1.0f;
  for (int i = 0; i < 101; ++i) {  // 100 steps of 0.01 add up to a little under 1 s in floats
    m.update(0.01f, 0.01f);
    // The steps may straddle the first waypoint, where y is 10, so the peak is gathered over the
    // whole run and given a tolerance of 0.2.
    highest = std::max(highest, coin.y);
  }
  EXPECT_EQ(coin, points.back());
  EXPECT_NEAR(highest, 10.0f, 0.2f);
}

TEST(TweenManager, RewindPutsTheStartValueBack) {
  TweenManager m;
  glm::vec4 colour{1.0f};
  Tween t = m.color(&colour, {1.0f, 0.0f, 0.12f, 1.0f}, 0.2f);
  m.update(0.1f, 0.1f);
  // No setTarget() was called, so the tween is found by the variable it writes. Rewinding stops it
  // without killing it, which is why play() can run it again.
  EXPECT_EQ(m.rewind(&colour), 1);
  EXPECT_EQ(colour, glm::vec4(1.0f));
  EXPECT_FALSE(t.isPlaying());
  t.play();
  m.update(0.3f, 0.3f);
  EXPECT_EQ(colour, glm::vec4(1.0f, 0.0f, 0.12f, 1.0f));
}

}  // namespace
}  // namespace dh::tween
