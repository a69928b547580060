#pragma once
// Engine time as the game reads it: frame time scaled by the time scale, unscaled time, real time
// and the frame count. The frame loop is the only writer.
#include <cstdint>

namespace dh {

struct Time {
  float deltaTime = 0.0f;          // seconds of the last frame, scaled by timeScale
  float unscaledDeltaTime = 0.0f;  // seconds of the last frame, ignoring timeScale
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;
  double realtimeSinceStartup = 0.0;  // wall-clock seconds since start, even while paused
  float timeScale = 1.0f;
  std::int64_t frameCount = 0;
  // The most frames a second the window may draw (0: as many as the display shows); the game sets
  // it, the window's frame pacer holds to it. Headless runs step at their fixed rate regardless.
  int targetFrameRate = 0;

  // Starts a new frame that lasted `frameSeconds` of game time before scaling and `realSeconds`
  // of wall-clock time (equal in the window; the headless runner passes its fixed step for both).
  void advance(double frameSeconds, double realSeconds);
  void advance(double seconds) { advance(seconds, seconds); }
  void reset() { *this = Time{}; }
};

// The process's engine time. Single-threaded: only the main thread touches it.
Time& time();

}  // namespace dh
