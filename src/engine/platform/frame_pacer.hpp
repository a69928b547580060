#pragma once
// Frame timing of the window: measures the real frame time, clamps it so that a stall (a dragged
// window, a debugger) does not fling the boat across the sea, and sleeps to the display's rate when
// nothing else waits. A renderer that says it waits for vertical sync is believed only while frames
// take about a display period: virtual displays (Xvfb, a remote desktop) accept the request and
// return at once, and a loop that trusts them spins a core for nothing.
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

  // `rate` frames per second; `sleep` false when vsync is expected to pace the loop.
  FramePacer(int rate, bool sleep, Timing timing = {});

  // Ends the frame (sleeping if needed) and returns the clamped seconds since the previous call.
  [[nodiscard]] double endFrame();
  // The unclamped wall-clock seconds of the last frame.
  [[nodiscard]] double lastRealSeconds() const { return lastReal_; }
  // Whether the pacer waits itself (asked to, or vsync turned out not to).
  [[nodiscard]] bool sleeping() const { return sleep_; }

 private:
  Timing timing_;
  Clock::duration period_;
  bool sleep_;
  int fastFrames_ = 0;
  Clock::time_point last_;
  Clock::time_point deadline_;
  double lastReal_ = 0.0;
};

}  // namespace dh::platform
