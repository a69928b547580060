#pragma once
// Play held by a dialog the player must answer before the game goes on (the consent notice of a
// first start). While held the game's clock stands (the time scale is kept and set to 0, and given
// back on release), so the boat neither moves nor catches and no play-time timer runs; and the
// joystick reads zero, so keys or a stick beneath the dialog steer nothing. The dialog itself takes
// the taps meant for what lies under it.
//
// Only runs with a player hold (`play`, the playtest bot): a headless run without one (`sim` alone,
// the designer tools, benchmarks) has nobody to answer the dialog and plays on beneath it.
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace dh::game {

class PlayHold {
 public:
  // Whether this run holds at all; the runner with a player sets it before the scenes load.
  static inline bool enabled = false;

  // Holds (once; a second call changes nothing). Nothing happens while `enabled` is false.
  static void hold() {
    if (!enabled || held_) return;
    held_ = true;
    keptTimeScale_ = time().timeScale;
    time().timeScale = 0.0f;
    log::message("Play waits for the player's answer");
  }
  // Gives the kept time scale back; nothing when not held. A kept scale of 0 (a pause that was
  // never given back) would leave the game standing for good: it comes back as 1.
  static void release() {
    if (!held_) return;
    held_ = false;
    time().timeScale = keptTimeScale_ > 0.0f ? keptTimeScale_ : 1.0f;
    keptTimeScale_ = 1.0f;
    log::message("Play goes on");
  }
  [[nodiscard]] static bool held() { return held_; }

 private:
  static inline bool held_ = false;
  static inline float keptTimeScale_ = 1.0f;
};

}  // namespace dh::game
