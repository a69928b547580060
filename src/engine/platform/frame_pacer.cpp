#include "engine/platform/frame_pacer.hpp"

#include <algorithm>
#include <thread>

#include "engine/core/log.hpp"

namespace dh::platform {

namespace {
FramePacer::Clock::duration periodOf(int rate) {
  return std::chrono::duration_cast<FramePacer::Clock::duration>(
      std::chrono::duration<double>(1.0 / std::max(rate, 1)));
}
}  // namespace

FramePacer::FramePacer(int displayRate, bool sleep, Timing timing)
    : timing_(std::move(timing)), displayPeriod_(periodOf(displayRate)), sleep_(sleep) {
  if (!timing_.now) timing_.now = [] { return Clock::now(); };
  if (!timing_.sleepUntil) timing_.sleepUntil = [](Clock::time_point t) { std::this_thread::sleep_until(t); };
  last_ = timing_.now();
  deadline_ = last_;
}

void FramePacer::setTargetRate(int framesPerSecond) {
  if (framesPerSecond == targetRate_) return;
  targetRate_ = std::max(framesPerSecond, 0);
  targetPeriod_ = targetRate_ > 0 ? periodOf(targetRate_) : Clock::duration{0};
}

FramePacer::Clock::duration FramePacer::pacePeriod() const {
  if (sleep_) return std::max(displayPeriod_, targetPeriod_);
  // Vsync paces the loop unless the display runs faster than the target (1 % of slack, so that a
  // display that reports 60 Hz for 59.94 is left to vsync).
  return targetPeriod_ > displayPeriod_ + displayPeriod_ / 100 ? targetPeriod_ : Clock::duration{0};
}

double FramePacer::endFrame() {
  Clock::time_point now = timing_.now();
  if (!sleep_ && pacePeriod() == Clock::duration{0}) {
    fastFrames_ = now - last_ < displayPeriod_ / 2 ? fastFrames_ + 1 : 0;
    if (fastFrames_ >= fastFramesToDistrust) {
      sleep_ = true;
      deadline_ = now;
      log::message("frames: vsync does not wait on this display; sleeping to {:.0f} Hz instead",
                   1.0 / std::chrono::duration<double>(pacePeriod()).count());
    }
  }
  if (const Clock::duration period = pacePeriod(); period > Clock::duration{0}) {
    // Deadlines advance by whole periods, so that the sleep's own lateness does not slow the rate;
    // a frame that ran long (or the first paced one) starts the count afresh instead of rushing
    // to catch up.
    deadline_ += period;
    if (now < deadline_) {
      timing_.sleepUntil(deadline_);
      now = timing_.now();
    } else if (now - deadline_ > period) {
      deadline_ = now;
    }
  }
  lastReal_ = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return std::clamp(lastReal_, 0.0, maxFrameSeconds);
}

}  // namespace dh::platform
