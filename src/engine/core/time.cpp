/*
 * Moves one process-wide clock on by a frame; timeScale affects deltaTime and time, not the
 * unscaled or real-time fields.
 */
#include "engine/core/time.hpp"

namespace dh {

void Time::advance(double frameSeconds, double realSeconds) {
  unscaledDeltaTime = static_cast<float>(frameSeconds);
  deltaTime = static_cast<float>(frameSeconds * timeScale);
  unscaledTime += frameSeconds;
  time += frameSeconds * timeScale;
  realtimeSinceStartup += realSeconds;
  ++frameCount;
}

Time& time() {
  static Time instance;
  return instance;
}

}  // namespace dh
