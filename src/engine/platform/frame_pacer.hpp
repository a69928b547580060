#pragma once
// Frame timing of the window: measures the real frame time, clamps it so that a stall (a dragged
// window, a debugger) does not fling the boat across the sea, and, when the renderer cannot wait for
// the display's vertical sync, sleeps to the display's rate so that the loop does not spin.
#include <chrono>

namespace dh::platform {

class FramePacer {
 public:
  static constexpr double maxFrameSeconds = 0.1;

  // `rate` frames per second; `sleep` false when vsync already paces the loop.
  FramePacer(int rate, bool sleep);

  // Ends the frame (sleeping if needed) and returns the clamped seconds since the previous call.
  [[nodiscard]] double endFrame();
  // The unclamped wall-clock seconds of the last frame.
  [[nodiscard]] double lastRealSeconds() const { return lastReal_; }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::duration period_;
  bool sleep_;
  Clock::time_point last_;
  double lastReal_ = 0.0;
};

}  // namespace dh::platform
