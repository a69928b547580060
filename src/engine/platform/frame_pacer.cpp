#include "engine/platform/frame_pacer.hpp"

#include <algorithm>
#include <thread>

#include "engine/core/log.hpp"

namespace dh::platform {

FramePacer::FramePacer(int rate, bool sleep, Timing timing)
    : timing_(std::move(timing)),
      period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / std::max(rate, 1)))),
      sleep_(sleep) {
  if (!timing_.now) timing_.now = [] { return Clock::now(); };
  if (!timing_.sleepUntil) timing_.sleepUntil = [](Clock::time_point t) { std::this_thread::sleep_until(t); };
  last_ = timing_.now();
  deadline_ = last_;
}

double FramePacer::endFrame() {
  Clock::time_point now = timing_.now();
  if (!sleep_) {
    fastFrames_ = now - last_ < period_ / 2 ? fastFrames_ + 1 : 0;
    if (fastFrames_ >= fastFramesToDistrust) {
      sleep_ = true;
      deadline_ = now;
      log::message("frames: vsync does not wait on this display; sleeping to {:.0f} Hz instead",
                   1.0 / std::chrono::duration<double>(period_).count());
    }
  }
  if (sleep_) {
    // Deadlines advance by whole periods, so that the sleep's own lateness does not slow the rate;
    // a frame that ran long starts the count afresh instead of rushing to catch up.
    deadline_ += period_;
    if (now < deadline_) {
      timing_.sleepUntil(deadline_);
      now = timing_.now();
    } else if (now - deadline_ > period_) {
      deadline_ = now;
    }
  }
  lastReal_ = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return std::clamp(lastReal_, 0.0, maxFrameSeconds);
}

}  // namespace dh::platform
