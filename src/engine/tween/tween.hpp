#pragma once
// A handle to one tween of a TweenManager. Handles are cheap values; once the tween has completed
// or been killed the handle goes stale (its generation no longer matches) and every call on it is
// a harmless no-op, so code may keep handles to tweens that ended long ago.
#include <cstdint>
#include <functional>

#include "engine/tween/easing.hpp"

namespace dh::tween {

class TweenManager;

enum class LoopType {
  Restart,  // each loop starts again from the start value
  Yoyo,     // every other loop runs backwards
};

// Identifies what a tween animates, so that all tweens of one object can be stopped together.
// Usually the address of the object (a transform, a material, a widget); 0 means "no target".
struct TargetId {
  std::uint64_t value = 0;

  constexpr TargetId() = default;
  constexpr explicit TargetId(std::uint64_t v) : value(v) {}
  TargetId(const void* p)  // NOLINT(google-explicit-constructor): an address is the usual target
      : value(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))) {}
  friend constexpr bool operator==(TargetId, TargetId) = default;
};

class Tween {
 public:
  Tween() = default;

  // Settings. They apply before the tween's first update; call them right after creating it.
  Tween& setEase(Easing easing);
  Tween& setDelay(float seconds);
  Tween& setLoops(int loops, LoopType type = LoopType::Restart);  // -1 loops forever
  Tween& setSpeedBased(bool speedBased = true);  // duration is then units (or degrees) per second
  Tween& setUpdate(bool ignoreTimeScale);        // true: runs on unscaled (real) time
  Tween& setRelative(bool relative = true);      // end value is an offset from the start value
  Tween& setTarget(TargetId target);
  Tween& setId(std::uint64_t id);  // free for the caller (e.g. "the fill-bar tween")

  // Callbacks, called in this order within one update: onStart (once, after the delay), onUpdate,
  // onStepComplete (every finished loop), onComplete, onKill (also when killed early).
  Tween& onStart(std::function<void()> f);
  Tween& onUpdate(std::function<void()> f);
  Tween& onStepComplete(std::function<void()> f);
  Tween& onComplete(std::function<void()> f);
  Tween& onKill(std::function<void()> f);

  // Stops the tween where it is; with `complete`, jumps to the end first (with callbacks).
  void kill(bool complete = false);
  // Jumps to the end value (the end of the last loop) and ends the tween. Infinite loops end at
  // the end of a forward pass.
  void complete(bool withCallbacks = true);
  // Puts the start value back and pauses; play() starts it again from there.
  void rewind();
  void pause();
  void play();

  [[nodiscard]] bool isActive() const;   // alive: not yet completed or killed
  [[nodiscard]] bool isPlaying() const;  // alive and not paused (a tween in its delay is playing)
  [[nodiscard]] float elapsed() const;   // seconds run in the current loop, delay excluded
  [[nodiscard]] float duration() const;  // of one loop; for speed-based tweens known once started
  [[nodiscard]] int completedLoops() const;

  [[nodiscard]] TweenManager* manager() const { return manager_; }
  [[nodiscard]] bool operator==(const Tween& o) const = default;

 private:
  friend class TweenManager;
  Tween(TweenManager* m, std::uint32_t slot, std::uint32_t generation)
      : manager_(m), slot_(slot), generation_(generation) {}

  TweenManager* manager_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace dh::tween
