#include "engine/platform/frame_pacer.hpp"

#include <algorithm>
#include <thread>

namespace dh::platform {

FramePacer::FramePacer(int rate, bool sleep)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / std::max(rate, 1)))),
      sleep_(sleep),
      last_(Clock::now()) {}

double FramePacer::endFrame() {
  Clock::time_point now = Clock::now();
  if (sleep_ && now - last_ < period_) {
    std::this_thread::sleep_until(last_ + period_);
    now = Clock::now();
  }
  lastReal_ = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return std::clamp(lastReal_, 0.0, maxFrameSeconds);
}

}  // namespace dh::platform
