#pragma once
// Runs every tween and delayed call. The frame loop calls update() once per frame; everything is on
// the main thread. Records live in a pool that grows only when a tween is created, so a frame of
// updates allocates nothing. Callbacks may create, kill or complete tweens (their own included);
// tweens created during update() start running on the next update().
#include <cstdint>
#include <deque>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/tween/easing.hpp"
#include "engine/tween/tween.hpp"

namespace dh::tween {

struct PathOptions {
  int pointsPerSegment = 10;  // Catmull-Rom samples between two waypoints
};

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Room for this many tweens without growing.
  void reserve(std::size_t tweens);

  // Calls `f` after `seconds` of game time (or of real time with ignoreTimeScale).
  Tween delayedCall(float seconds, std::function<void()> f, bool ignoreTimeScale = false);

  // Value tweens. The start value is read from `*value` when the tween starts (after its delay);
  // `value` must outlive the tween (kill the target's tweens before destroying it). The default
  // target is the value's address.
  Tween to(float* value, float end, float duration);
  Tween to(glm::vec2* value, glm::vec2 end, float duration);
  Tween to(glm::vec3* value, glm::vec3 end, float duration);
  Tween to(glm::vec4* value, glm::vec4 end, float duration);  // colours: rgba
  // A number that lives nowhere but in the callback.
  Tween value(float from, float to, float duration, std::function<void(float)> onValue);

  // Readable names for the usual cases: move/scale take the vec3 they animate (world or local
  // position, whichever the caller points at).
  Tween move(glm::vec3* position, glm::vec3 end, float duration) { return to(position, end, duration); }
  Tween move(glm::vec2* position, glm::vec2 end, float duration) { return to(position, end, duration); }
  Tween scale(glm::vec3* scale, glm::vec3 end, float duration) { return to(scale, end, duration); }
  Tween scale(glm::vec3* scale, float end, float duration) { return to(scale, glm::vec3(end), duration); }
  Tween color(glm::vec4* rgba, glm::vec4 end, float duration) { return to(rgba, end, duration); }
  Tween fade(float* alpha, float end, float duration) { return to(alpha, end, duration); }
  // Shortest-way rotation to an orientation; speed-based rotations count degrees per second.
  Tween rotate(glm::quat* rotation, glm::quat end, float duration);
  // Rotation by Euler angles (degrees, applied after the start rotation); a turn of 360 spins once.
  Tween rotateBy(glm::quat* rotation, glm::vec3 eulerDegrees, float duration);
  // Along a Catmull-Rom curve from the current position through every waypoint, at an even pace.
  Tween path(glm::vec3* position, std::span<const glm::vec3> waypoints, float duration,
             PathOptions options = {});

  // Advances every tween: ordinary ones by deltaTime, ignoreTimeScale ones by unscaledDeltaTime.
  void update(float deltaTime, float unscaledDeltaTime);

  // Stops every tween of the target (optionally completing each first); returns how many.
  int kill(TargetId target, bool complete = false);
  // Jumps every tween of the target to its end; returns how many.
  int complete(TargetId target, bool withCallbacks = true);
  // Rewinds every tween of the target (start value back, paused); returns how many.
  int rewind(TargetId target);
  void killAll(bool complete = false);

  [[nodiscard]] bool isTweening(TargetId target) const;  // some alive tween of it is playing
  [[nodiscard]] int activeCount() const;                 // alive tweens and delayed calls

 private:
  friend class Tween;
  enum class Kind : std::uint8_t { Call, Float, Vec2, Vec3, Vec4, Quat, RotateBy, Path, Value };

  struct Record {
    void* value = nullptr;    // the animated value; unused by Call and Value
    glm::vec4 from{0.0f};     // quaternions as (x, y, z, w)
    glm::vec4 to{0.0f};       // end value; for RotateBy the Euler angles; for speed-based, until start
    float duration = 0.0f;    // of one loop (for speed-based: the speed until start)
    float delay = 0.0f;       // seconds still to wait
    float delayTotal = 0.0f;  // as set, for rewinding
    float elapsed = 0.0f;     // seconds into the current loop
    float pathLength = 0.0f;
    float speed = 0.0f;  // speed-based: units per second, taken from the duration argument
    int loops = 1;       // -1: forever
    int completedLoops = 0;
    std::uint32_t generation = 0;  // odd while alive, even once ended, so stale handles never match
    TargetId target;
    std::uint64_t id = 0;
    Kind kind = Kind::Call;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool alive = false;
    bool started = false;
    bool paused = false;
    bool unscaled = false;
    bool speedBased = false;
    bool relative = false;
    bool hasCurve = false;
  };

  struct Extra {
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::function<void(float)> onValue;
    std::shared_ptr<const AnimationCurve> curve;
    std::vector<glm::vec3> waypoints;  // as given; the start is added when the tween starts
    std::vector<glm::vec3> samples;    // the Catmull-Rom polyline, filled at start
    std::vector<float> distances;      // along the polyline to each sample
    int pointsPerSegment = 10;
    float current = 0.0f;  // the number a Value tween reports
  };

  struct Entry {
    std::uint32_t slot;
    std::uint32_t generation;
  };
  class Busy;

  Tween create(Kind kind, void* value, glm::vec4 to, float duration);
  [[nodiscard]] Record* find(const Tween& t);
  [[nodiscard]] const Record* find(const Tween& t) const;
  [[nodiscard]] bool alive(std::uint32_t slot, std::uint32_t generation) const {
    return records_[slot].generation == generation && (generation & 1u) != 0;
  }
  [[nodiscard]] bool start(std::uint32_t slot, bool callbacks);
  void apply(std::uint32_t slot, float progress);
  void advance(std::uint32_t slot, float dt);
  void completeSlot(std::uint32_t slot, bool callbacks);
  void endSlot(std::uint32_t slot, bool completed, bool callbacks);
  void rewindSlot(std::uint32_t slot);
  template <class F>
  int forTarget(TargetId target, F&& f);
  void flush();

  // Hot, touched every frame: a dense vector of plain records indexed by slot.
  std::vector<Record> records_;
  // Cold: callbacks, curves and path samples; a deque so a running callback never moves.
  std::deque<Extra> extras_;
  std::vector<Entry> order_;          // tweens in creation order (the update order); stale ones skipped
  std::vector<std::uint32_t> free_;   // slots ready for reuse
  std::vector<std::uint32_t> ended_;  // slots ended, freed once no callback can be running
  int busy_ = 0;                      // nesting of calls that may run callbacks
  std::size_t staleEntries_ = 0;
};

// The game's tween manager, advanced by the frame loop. Tests make their own.
TweenManager& tweens();

}  // namespace dh::tween
