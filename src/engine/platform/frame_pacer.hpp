#pragma once
// Frame timing of the window: measures the real frame time, clamps it so that a stall (a dragged
// window, a debugger) does not fling the boat across the sea, and sleeps when nothing else holds
// the loop to its rate. The rate is the display's, capped at the game's target frame rate: a game
// whose rules count frames (fuel, the camera's and the sound's smoothing) plays the same on a
// 144 Hz display as on a 60 Hz one. Vsync stays on below the cap (no tearing; on a display slower
// than the target it sets the rate). A renderer that says it waits for vertical sync is believed
// only while frames take about a display period: virtual displays (Xvfb, a remote desktop) accept
// the request and return at once, and a loop that trusts them spins a core for nothing.
#include <chrono>
#include <functional>

namespace dh::platform {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double maxFrameSeconds = 0.1;
  // Frames in a row, each shorter than half a period, that prove vsync does not wait.
  static constexpr int fastFramesToDistrust = 30;

  // The clock and the wait, replaceable so that tests need not wait.
  struct Timing {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
  };

  // `displayRate` frames per second; `sleep` false when vsync is expected to pace the loop.
  FramePacer(int displayRate, bool sleep, Timing timing = {});

  // The most frames a second the loop may run; 0 or less: no cap beyond the display's rate.
  void setTargetRate(int framesPerSecond);
  // Ends the frame (sleeping if needed) and returns the clamped seconds since the previous call.
  [[nodiscard]] double endFrame();
  // The unclamped wall-clock seconds of the last frame.
  [[nodiscard]] double lastRealSeconds() const { return lastReal_; }
  // Whether the pacer waits itself to the display's rate (asked to, or vsync turned out not to).
  [[nodiscard]] bool sleeping() const { return sleep_; }
  // The period the pacer sleeps to (zero while vsync alone sets the rate).
  [[nodiscard]] Clock::duration pacePeriod() const;

 private:
  Timing timing_;
  Clock::duration displayPeriod_;
  Clock::duration targetPeriod_{0};
  int targetRate_ = 0;
  bool sleep_;
  int fastFrames_ = 0;
  Clock::time_point last_;
  Clock::time_point deadline_;
  double lastReal_ = 0.0;
};

}  // namespace dh::platform
