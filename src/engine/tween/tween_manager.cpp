/*
 * Runs tweens stored in reusable slots: records_ and extras_ share one index per tween, and order_
 * lists slot and generation in creation order. create() fills a slot and hands out a handle;
 * update() walks order_ and lets advance() start each tween, apply its value, run its callbacks
 * and finally end it. Callbacks may create, kill or complete tweens, so ended slots wait in ended_
 * until the outermost Busy goes away and flush() frees them. The Tween methods at the end look
 * their record up through find(), which turns stale handles into no-ops.
 */
#include "engine/tween/tween_manager.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/euler.hpp"

namespace dh::tween {
namespace {

template <class T>
T lerp(const T& a, const T& b, float t) {
  // This form is exact at both ends (a * 0 + b * 1 == b), unlike a + (b - a) * t.
  return a * (1.0f - t) + b * t;
}

// Records keep start and end values of every kind in a vec4, so quaternions are packed as x, y, z,
// w.
glm::vec4 fromQuat(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
// The quaternion constructor used here takes w first, while the vec4 keeps it last.
glm::quat toQuat(const glm::vec4& v) {
  return glm::quat(v.w, v.x, v.y, v.z);
}

// Runs from p1 at s = 0 to p2 at s = 1; p0 and p3 only shape the tangents there.
glm::vec3 catmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                     float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * s3);
}

}  // namespace

// Holds off freeing ended slots while a callback may still be running on them.
class TweenManager::Busy {
 public:
  explicit Busy(TweenManager& m) : m_(m) { ++m_.busy_; }
  ~Busy() {
    // Busy objects nest when a callback kills or completes another tween. Only the outermost one
    // flushes; an earlier flush would destroy a std::function that is still running.
    if (--m_.busy_ == 0) m_.flush();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  TweenManager& m_;
};

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

TweenManager& tweens() {
  static TweenManager manager;
  return manager;
}

void TweenManager::reserve(std::size_t count) {
  records_.reserve(count);
  // Twice the count, because order_ also holds entries of ended tweens until they are swept out.
  order_.reserve(count * 2);
  free_.reserve(count);
  ended_.reserve(count);
  // records_ and extras_ grow together, since one slot number indexes both.
  while (extras_.size() < count) {
    free_.push_back(static_cast<std::uint32_t>(records_.size()));
    records_.emplace_back();
    extras_.emplace_back();
  }
  // Lowest slots first, so that reserved records are used in order.
  std::sort(free_.begin(), free_.end(), std::greater<>());
}

// Takes a freed slot before growing the arrays. Growing may move records_, so Record pointers and
// references from before this call must not be used after it.
Tween TweenManager::create(Kind kind, void* value, glm::vec4 to, float duration) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(records_.size());
    records_.emplace_back();
    extras_.emplace_back();
  }
  Record& r = records_[slot];
  // Live generations are odd and endSlot() makes them even: a fresh record goes from 0 to 1, ends
  // at 2 and is reused as 3. A handle holding 1 therefore never matches the slot's next tween.
  const std::uint32_t generation = (r.generation | 1u) + ((r.generation & 1u) ? 2u : 0u);
  // Wipes the previous tween's settings, which is why the generation is worked out first.
  r = Record{};
  r.generation = generation;
  r.kind = kind;
  r.value = value;
  r.to = to;
  r.duration = std::max(0.0f, duration);
  r.alive = true;
  // By default a tween's target is the address it animates, so it can be stopped by that address
  // without setTarget().
  r.target = TargetId(value);
  // Only when nothing is busy: update(), forTarget() and killAll() walk order_ by index, and
  // erasing entries under them would make them skip tweens.
  if (busy_ == 0 && order_.size() >= order_.capacity()) {
    // Drop stale entries before the vector would have to grow.
    std::erase_if(order_, [this](const Entry& e) { return !alive(e.slot, e.generation); });
    staleEntries_ = 0;
  }
  order_.push_back({slot, generation});
  return Tween(this, slot, generation);
}

// Null for a handle of another manager, an empty handle or an ended tween. The pointer is good
// only until the next create().
TweenManager::Record* TweenManager::find(const Tween& t) {
  if (t.manager_ != this || t.slot_ >= records_.size() || !alive(t.slot_, t.generation_)) return nullptr;
  return &records_[t.slot_];
}

const TweenManager::Record* TweenManager::find(const Tween& t) const {
  if (t.manager_ != this || t.slot_ >= records_.size() || !alive(t.slot_, t.generation_)) return nullptr;
  return &records_[t.slot_];
}

// A tween of zero length whose wait is its delay: the update that uses up the delay also completes
// it, which calls f. Calling onComplete() on the handle replaces f, and a kill without completion
// drops it uncalled.
Tween TweenManager::delayedCall(float seconds, std::function<void()> f, bool ignoreTimeScale) {
  Tween t = create(Kind::Call, nullptr, glm::vec4(0.0f), 0.0f);
  Record& r = records_[t.slot_];
  r.delay = r.delayTotal = std::max(0.0f, seconds);
  r.unscaled = ignoreTimeScale;
  r.target = TargetId();
  extras_[t.slot_].onComplete = std::move(f);
  return t;
}

// Narrower values are padded to a vec4, and the kind tells start() and apply() which type to cast
// the pointer back to. The tween reads and writes through that pointer, so the value must outlive
// it.
Tween TweenManager::to(float* value, float end, float duration) {
  return create(Kind::Float, value, glm::vec4(end, 0.0f, 0.0f, 0.0f), duration);
}
Tween TweenManager::to(glm::vec2* value, glm::vec2 end, float duration) {
  return create(Kind::Vec2, value, glm::vec4(end, 0.0f, 0.0f), duration);
}
Tween TweenManager::to(glm::vec3* value, glm::vec3 end, float duration) {
  return create(Kind::Vec3, value, glm::vec4(end, 0.0f), duration);
}
Tween TweenManager::to(glm::vec4* value, glm::vec4 end, float duration) {
  return create(Kind::Vec4, value, end, duration);
}

// Has no address to read from or write to: the start value is given here, and each step is handed
// to onValue.
Tween TweenManager::value(float from, float to, float duration, std::function<void(float)> onValue) {
  Tween t = create(Kind::Value, nullptr, glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
  records_[t.slot_].from = glm::vec4(from, 0.0f, 0.0f, 0.0f);
  extras_[t.slot_].onValue = std::move(onValue);
  return t;
}

Tween TweenManager::rotate(glm::quat* rotation, glm::quat end, float duration) {
  return create(Kind::Quat, rotation, fromQuat(end), duration);
}

// The end is kept as Euler degrees, not as a quaternion, so a turn of 360 degrees really goes
// round instead of collapsing to no rotation.
Tween TweenManager::rotateBy(glm::quat* rotation, glm::vec3 eulerDegrees, float duration) {
  return create(Kind::RotateBy, rotation, glm::vec4(eulerDegrees, 0.0f), duration);
}

Tween TweenManager::path(glm::vec3* position, std::span<const glm::vec3> waypoints, float duration,
                         PathOptions options) {
  Tween t = create(Kind::Path, position, glm::vec4(0.0f), duration);
  Extra& x = extras_[t.slot_];
  // Copied, so the caller's span need not outlive this call.
  x.waypoints.assign(waypoints.begin(), waypoints.end());
  x.pointsPerSegment = std::max(1, options.pointsPerSegment);
  // Room for the samples now, so that starting the tween in a frame allocates nothing.
  const std::size_t count = waypoints.size() * static_cast<std::size_t>(x.pointsPerSegment) + 1;
  // One sample per step plus the starting point: 3 waypoints with 10 points per segment need 31.
  x.samples.reserve(count);
  x.distances.reserve(count);
  return t;
}

// Runs at the first update past the delay, or on early completion, and reads the start value only
// then, so changes made during the delay count. It also turns relative ends into absolute ones and
// speeds into durations. Returns false when onStart ended the tween; the caller must then leave
// the slot alone.
bool TweenManager::start(std::uint32_t slot, bool callbacks) {
  Record& r = records_[slot];
  Extra& x = extras_[slot];
  r.started = true;
  r.delay = 0.0f;
  float distance = 0.0f;
  switch (r.kind) {
    case Kind::Call:
    case Kind::Value:
      distance = std::abs(r.to.x - r.from.x);
      break;
    case Kind::Float:
      r.from = glm::vec4(*static_cast<float*>(r.value), 0.0f, 0.0f, 0.0f);
      if (r.relative) r.to.x += r.from.x;
      distance = std::abs(r.to.x - r.from.x);
      break;
    case Kind::Vec2:
      r.from = glm::vec4(*static_cast<glm::vec2*>(r.value), 0.0f, 0.0f);
      if (r.relative) r.to += r.from;
      distance = glm::length(glm::vec2(r.to) - glm::vec2(r.from));
      break;
    case Kind::Vec3:
      r.from = glm::vec4(*static_cast<glm::vec3*>(r.value), 0.0f);
      if (r.relative) r.to += r.from;
      distance = glm::length(glm::vec3(r.to) - glm::vec3(r.from));
      break;
    case Kind::Vec4:
      r.from = *static_cast<glm::vec4*>(r.value);
      if (r.relative) r.to += r.from;
      distance = glm::length(r.to - r.from);
      break;
    case Kind::Quat: {
      const glm::quat from = *static_cast<glm::quat*>(r.value);
      glm::quat to = toQuat(r.to);
      if (r.relative) to = from * to;
      // q and -q are the same rotation; choosing the sign with the positive dot product keeps the
      // angle measured below at 180 degrees or less.
      if (glm::dot(from, to) < 0.0f) to = -to;  // the shorter way round
      r.from = fromQuat(from);
      r.to = fromQuat(to);
      distance = glm::degrees(glm::angle(glm::inverse(from) * to));
      break;
    }
    case Kind::RotateBy:
      r.from = fromQuat(*static_cast<glm::quat*>(r.value));
      // For speed-based turns the distance is the length of the Euler vector, so (0, 90, 0) counts
      // as 90 degrees.
      distance = glm::length(glm::vec3(r.to));
      break;
    case Kind::Path: {
      const glm::vec3 start = *static_cast<glm::vec3*>(r.value);
      const auto& w = x.waypoints;
      // Index 0 is the position at the start and waypoints follow from 1. Clamping repeats the end
      // points, which gives the first and last segments their missing outer control points.
      const auto point = [&](std::ptrdiff_t i) -> glm::vec3 {
        i = std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(w.size()));
        return i == 0 ? start : w[static_cast<std::size_t>(i - 1)];
      };
      x.samples.clear();
      x.distances.clear();
      x.samples.push_back(start);
      x.distances.push_back(0.0f);
      for (std::ptrdiff_t seg = 0; seg < static_cast<std::ptrdiff_t>(w.size()); ++seg) {
        for (int k = 1; k <= x.pointsPerSegment; ++k) {
          // The last sample of a segment is the waypoint itself, so rounding in the spline cannot
          // make the path miss it.
          const glm::vec3 p =
              k == x.pointsPerSegment
                  ? point(seg + 1)
                  : catmullRom(point(seg - 1), point(seg), point(seg + 1), point(seg + 2),
                               static_cast<float>(k) / static_cast<float>(x.pointsPerSegment));
          // Running length of the sampled line up to each sample. It never decreases, as the
          // binary search in apply() requires.
          x.distances.push_back(x.distances.back() + glm::length(p - x.samples.back()));
          x.samples.push_back(p);
        }
      }
      r.pathLength = x.distances.back();
      distance = r.pathLength;
      break;
    }
  }
  if (r.speedBased) {
    // A speed-based tween was created with its speed in duration. It is saved because the next
    // line overwrites duration, and a start after a rewind needs it again. A distance of 10 at
    // speed 5 lasts 2 seconds.
    if (r.speed == 0.0f) r.speed = r.duration;
    r.duration = r.speed > 0.0f ? distance / r.speed : 0.0f;
  }
  if (callbacks && x.onStart) {
    // Copied before the callback, which may create tweens and move the records; r must not be read
    // after it.
    const std::uint32_t generation = r.generation;
    x.onStart();
    return alive(slot, generation);
  }
  return true;
}

// Writes the value for a progress in [0, 1] and runs no tween callback. The eased e may overshoot
// that range, and lerp then goes past the end values.
void TweenManager::apply(std::uint32_t slot, float progress) {
  Record& r = records_[slot];
  Extra& x = extras_[slot];
  const float e = r.hasCurve ? x.curve->evaluate(progress) : evaluate(r.ease, progress);
  switch (r.kind) {
    case Kind::Call:
      break;
    case Kind::Float:
      *static_cast<float*>(r.value) = lerp(r.from.x, r.to.x, e);
      break;
    case Kind::Value:
      // Only stored here; the callers pass it to onValue, because that callback may end the tween
      // and they have to check for it.
      x.current = lerp(r.from.x, r.to.x, e);
      break;
    case Kind::Vec2:
      *static_cast<glm::vec2*>(r.value) = lerp(glm::vec2(r.from), glm::vec2(r.to), e);
      break;
    case Kind::Vec3:
      *static_cast<glm::vec3*>(r.value) = lerp(glm::vec3(r.from), glm::vec3(r.to), e);
      break;
    case Kind::Vec4:
      *static_cast<glm::vec4*>(r.value) = lerp(r.from, r.to, e);
      break;
    case Kind::Quat: {
      auto* q = static_cast<glm::quat*>(r.value);
      // The two ends are copied rather than interpolated, so the rotation lands on them exactly.
      if (e == 0.0f)
        *q = toQuat(r.from);
      else if (e == 1.0f)
        *q = toQuat(r.to);
      else
        *q = glm::slerp(toQuat(r.from), toQuat(r.to), e);
      break;
    }
    // Turns from the start rotation anew at each step, so no rounding error builds up from frame
    // to frame.
    case Kind::RotateBy:
      *static_cast<glm::quat*>(r.value) =
          e == 0.0f ? toQuat(r.from) : toQuat(r.from) * eulerRotation(glm::vec3(r.to) * e);
      break;
    case Kind::Path: {
      auto* p = static_cast<glm::vec3*>(r.value);
      // Progress is a share of the path's length, not of its segments, so unequal segments do not
      // change the speed. An overshooting ease stops at the path's ends.
      const float d = std::clamp(e, 0.0f, 1.0f) * r.pathLength;
      if (e >= 1.0f || x.samples.size() < 2) {
        *p = x.samples.back();
        break;
      }
      // Leaving out the first and last entries keeps i between 1 and the last index, so both
      // neighbours exist. With distances 0, 2, 6 and d = 3, i is 2 and the position lies a quarter
      // of the way from sample 1 to sample 2.
      const auto next = std::upper_bound(x.distances.begin() + 1, x.distances.end() - 1, d);
      const auto i = static_cast<std::size_t>(next - x.distances.begin());
      const float span = x.distances[i] - x.distances[i - 1];
      *p = lerp(x.samples[i - 1], x.samples[i], span > 0.0f ? (d - x.distances[i - 1]) / span : 1.0f);
      break;
    }
  }
}

// Moves one tween on by one frame: delay, start, finished loops, value, callbacks. A callback can
// end this tween, so aliveness is tested after each one that more work follows.
void TweenManager::advance(std::uint32_t slot, float dt) {
  Record* r = &records_[slot];
  if (r->paused) return;
  const std::uint32_t generation = r->generation;
  Extra& x = extras_[slot];
  if (!r->started) {
    r->delay -= dt;
    if (r->delay > 0.0f) return;
    // Time left over from the delay goes into the tween: a delay of 0.1 and a frame of 0.25 start
    // it 0.15 in.
    dt = -r->delay;
    if (!start(slot, true)) return;
    r = &records_[slot];  // a callback may have created tweens and moved the records
  }
  // Runs one callback, then fetches r again, since records_ may have moved, and tells whether the
  // tween still lives. x is kept across callbacks, so extras_ must not move its elements when it
  // grows.
  const auto call = [&](const std::function<void()>& f) {
    if (f) f();
    r = &records_[slot];
    return alive(slot, generation);
  };
  r->elapsed += dt;
  bool wrapped = false;
  // With >=, a tween of zero duration finishes a loop in its first update.
  while (r->elapsed >= r->duration) {
    ++r->completedLoops;
    if (r->loops >= 0 && r->completedLoops >= r->loops) {
      // Loops count from 0 and the odd ones run backwards, so a Yoyo of 2 loops ends on its start
      // value. completedLoops already includes this loop, hence the - 1.
      const bool backwards = r->loopType == LoopType::Yoyo && (r->completedLoops - 1) % 2 == 1;
      r->elapsed = r->duration;
      apply(slot, backwards ? 0.0f : 1.0f);
      if (r->kind == Kind::Value && x.onValue) {
        x.onValue(x.current);
        r = &records_[slot];
        if (!alive(slot, generation)) return;
      }
      if (!call(x.onUpdate) || !call(x.onStepComplete)) return;
      endSlot(slot, true, true);
      return;
    }
    // Without this exit, elapsed could never fall below a duration of 0 and an endless tween would
    // hang here.
    if (r->duration <= 0.0f) {
      r->elapsed = 0.0f;  // an endless loop of nothing: one loop per frame
      wrapped = true;
      break;
    }
    r->elapsed -= r->duration;
    wrapped = true;
    // With a duration of 1 and 3.5 left, 3 loops are counted at once and 0.5 remains. Finite
    // tweens go loop by loop, so that the test above sees the last one.
    if (r->loops < 0 && r->elapsed >= r->duration) {
      // Skip whole loops of a long frame at once.
      const float skipped = std::floor(r->elapsed / r->duration);
      r->completedLoops += static_cast<int>(skipped);
      r->elapsed -= skipped * r->duration;
    }
  }
  const float p = r->duration > 0.0f ? r->elapsed / r->duration : 1.0f;
  // Here completedLoops is the index of the loop now running, so it is used without the - 1.
  const bool backwards = r->loopType == LoopType::Yoyo && r->completedLoops % 2 == 1;
  apply(slot, backwards ? 1.0f - p : p);
  if (r->kind == Kind::Value && x.onValue) {
    x.onValue(x.current);
    r = &records_[slot];
    if (!alive(slot, generation)) return;
  }
  if (!call(x.onUpdate)) return;
  if (wrapped) call(x.onStepComplete);
}

// Jumps to the end of the last loop. A tween still in its delay is started first, because apply()
// needs its start value. With callbacks, onStart, onValue, onComplete and onKill can run, but not
// onUpdate or onStepComplete.
void TweenManager::completeSlot(std::uint32_t slot, bool callbacks) {
  const std::uint32_t generation = records_[slot].generation;
  if (!records_[slot].started && !start(slot, callbacks)) return;
  Record& r = records_[slot];
  // An endless tween has no last loop, so it ends as a forward pass.
  const bool backwards = r.loops > 0 && r.loopType == LoopType::Yoyo && (r.loops - 1) % 2 == 1;
  apply(slot, backwards ? 0.0f : 1.0f);
  Extra& x = extras_[slot];
  if (r.kind == Kind::Value && x.onValue && callbacks) {
    x.onValue(x.current);
    if (!alive(slot, generation)) return;
  }
  endSlot(slot, true, callbacks);
}

// The slot must be alive and the caller must hold a Busy, which keeps the callbacks below from
// being destroyed while they run.
void TweenManager::endSlot(std::uint32_t slot, bool completed, bool callbacks) {
  Record& r = records_[slot];
  r.alive = false;
  ++r.generation;  // every handle to it goes stale before any callback runs
  ++staleEntries_;
  // Not put into free_ yet: a tween created by the callbacks below would otherwise take over this
  // slot and its functions.
  ended_.push_back(slot);
  if (!callbacks) return;
  Extra& x = extras_[slot];
  if (completed && x.onComplete) x.onComplete();
  if (x.onKill) x.onKill();
}

// A tween that has not started has written nothing, so only its counters are reset. Clearing
// started makes play() wait through the full delay, read the start value anew and call onStart
// again.
void TweenManager::rewindSlot(std::uint32_t slot) {
  Record& r = records_[slot];
  if (r.started) {
    const bool relative = r.relative;
    apply(slot, 0.0f);
    // A relative end was made absolute at start; undo that so the next start adds it again.
    if (relative && r.kind != Kind::Quat && r.kind != Kind::RotateBy) r.to -= r.from;
  }
  r.started = false;
  r.elapsed = 0.0f;
  r.completedLoops = 0;
  r.delay = r.delayTotal;
  r.paused = true;
}

// Dropping the functions releases what they captured. It also leaves the slot without old
// callbacks, which create() does not clear itself.
void TweenManager::flush() {
  for (std::uint32_t slot : ended_) {
    Extra& x = extras_[slot];
    x.onStart = nullptr;
    x.onUpdate = nullptr;
    x.onStepComplete = nullptr;
    x.onComplete = nullptr;
    x.onKill = nullptr;
    x.onValue = nullptr;
    x.curve.reset();
    x.waypoints.clear();  // keeps capacity for the next path tween
    x.samples.clear();
    x.distances.clear();
    free_.push_back(slot);
  }
  ended_.clear();
}

void TweenManager::update(float deltaTime, float unscaledDeltaTime) {
  Busy busy(*this);
  // Tweens created by callbacks during this update wait for the next one.
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A copy, because a callback may create tweens and make order_ reallocate.
    const Entry e = order_[i];
    // Also skips tweens that an earlier callback of this same walk has ended.
    if (!alive(e.slot, e.generation)) continue;
    advance(e.slot, records_[e.slot].unscaled ? unscaledDeltaTime : deltaTime);
  }
  // A count of 1 means this update is the outermost walk. When called from a callback, it leaves
  // the sweep to a later update, since the outer walk still relies on its indexes.
  if (staleEntries_ > 0 && busy_ == 1) {
    std::erase_if(order_, [this](const Entry& e) { return !alive(e.slot, e.generation); });
    staleEntries_ = 0;
  }
}

// Calls f with each live slot of the target and returns how many there were. The count is fixed
// beforehand, so tweens that callbacks create for the same target are neither visited nor counted.
template <class F>
int TweenManager::forTarget(TargetId target, F&& f) {
  Busy busy(*this);
  int n = 0;
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry e = order_[i];
    if (!alive(e.slot, e.generation) || records_[e.slot].target != target) continue;
    ++n;
    f(e.slot);
  }
  return n;
}

int TweenManager::kill(TargetId target, bool complete) {
  return forTarget(target, [&](std::uint32_t slot) {
    if (complete)
      completeSlot(slot, true);
    else
      endSlot(slot, false, true);
  });
}

int TweenManager::complete(TargetId target, bool withCallbacks) {
  return forTarget(target, [&](std::uint32_t slot) { completeSlot(slot, withCallbacks); });
}

int TweenManager::rewind(TargetId target) {
  return forTarget(target, [&](std::uint32_t slot) { rewindSlot(slot); });
}

// Tweens created by callbacks during this walk survive it.
void TweenManager::killAll(bool complete) {
  Busy busy(*this);
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry e = order_[i];
    if (!alive(e.slot, e.generation)) continue;
    if (complete)
      completeSlot(e.slot, true);
    else
      endSlot(e.slot, false, true);
  }
}

// A paused tween does not count, but one waiting in its delay does.
bool TweenManager::isTweening(TargetId target) const {
  return std::any_of(order_.begin(), order_.end(), [&](const Entry& e) {
    return alive(e.slot, e.generation) && records_[e.slot].target == target && !records_[e.slot].paused;
  });
}

// Counted entry by entry, because order_ may still hold ended tweens; paused ones are included.
int TweenManager::activeCount() const {
  return static_cast<int>(std::count_if(order_.begin(), order_.end(),
                                        [&](const Entry& e) { return alive(e.slot, e.generation); }));
}

// ---- Tween handle

Tween& Tween::setEase(Easing easing) {
  // As in the other setters, a stale handle finds no record and the call does nothing, yet
  // chaining still works. hasCurve is set either way, so a named ease given later replaces a
  // curve.
  if (auto* r = manager_ ? manager_->find(*this) : nullptr) {
    r->ease = easing.ease;
    r->hasCurve = easing.curve != nullptr;
    manager_->extras_[slot_].curve = std::move(easing.curve);
  }
  return *this;
}

Tween& Tween::setDelay(float seconds) {
  // Ignored once started. delayTotal keeps the full delay for rewind, since delay itself is
  // counted down.
  if (auto* r = manager_ ? manager_->find(*this) : nullptr; r && !r->started)
    r->delay = r->delayTotal = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
  if (auto* r = manager_ ? manager_->find(*this) : nullptr) {
    // Any negative count means endless, and 0 is raised to 1.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
  }
  return *this;
}

Tween& Tween::setSpeedBased(bool speedBased) {
  // Has no effect after the start, which has already turned the speed into a duration.
  if (auto* r = manager_ ? manager_->find(*this) : nullptr; r && !r->started) r->speedBased = speedBased;
  return *this;
}

Tween& Tween::setUpdate(bool ignoreTimeScale) {
  if (auto* r = manager_ ? manager_->find(*this) : nullptr) r->unscaled = ignoreTimeScale;
  return *this;
}

Tween& Tween::setRelative(bool relative) {
  if (auto* r = manager_ ? manager_->find(*this) : nullptr; r && !r->started) r->relative = relative;
  return *this;
}

Tween& Tween::setTarget(TargetId target) {
  // Replaces the default target, so the animated address no longer finds this tween.
  if (auto* r = manager_ ? manager_->find(*this) : nullptr) r->target = target;
  return *this;
}

Tween& Tween::setId(std::uint64_t id) {
  if (auto* r = manager_ ? manager_->find(*this) : nullptr) r->id = id;
  return *this;
}

// The name is both the method and the field of the extras, so the two must be spelled alike.
// Setting a callback again replaces the earlier one.
#define DH_TWEEN_CALLBACK(name)                                                          \
  Tween& Tween::name(std::function<void()> f) {                                          \
    if (manager_ && manager_->find(*this)) manager_->extras_[slot_].name = std::move(f); \
    return *this;                                                                        \
  }
DH_TWEEN_CALLBACK(onStart)
DH_TWEEN_CALLBACK(onUpdate)
DH_TWEEN_CALLBACK(onStepComplete)
DH_TWEEN_CALLBACK(onComplete)
DH_TWEEN_CALLBACK(onKill)
#undef DH_TWEEN_CALLBACK

void Tween::kill(bool complete) {
  // This check must come first: the slot of a stale handle may already belong to a newer tween.
  if (!manager_ || !manager_->find(*this)) return;
  TweenManager::Busy busy(*manager_);
  if (complete)
    manager_->completeSlot(slot_, true);
  else
    manager_->endSlot(slot_, false, true);
}

void Tween::complete(bool withCallbacks) {
  if (!manager_ || !manager_->find(*this)) return;
  TweenManager::Busy busy(*manager_);
  manager_->completeSlot(slot_, withCallbacks);
}

void Tween::rewind() {
  // Needs no Busy, because rewinding runs no callback and ends no slot.
  if (manager_ && manager_->find(*this)) manager_->rewindSlot(slot_);
}

void Tween::pause() {
  if (auto* r = manager_ ? manager_->find(*this) : nullptr) r->paused = true;
}

void Tween::play() {
  if (auto* r = manager_ ? manager_->find(*this) : nullptr) r->paused = false;
}

bool Tween::isActive() const {
  return manager_ && manager_->find(*this);
}

bool Tween::isPlaying() const {
  const auto* r = manager_ ? manager_->find(*this) : nullptr;
  return r && !r->paused;
}

float Tween::elapsed() const {
  const auto* r = manager_ ? manager_->find(*this) : nullptr;
  return r ? r->elapsed : 0.0f;
}

float Tween::duration() const {
  const auto* r = manager_ ? manager_->find(*this) : nullptr;
  // Until a speed-based tween starts, the field holds its speed, so 0 is returned instead.
  return r && (r->started || !r->speedBased) ? r->duration : 0.0f;
}

int Tween::completedLoops() const {
  const auto* r = manager_ ? manager_->find(*this) : nullptr;
  return r ? r->completedLoops : 0;
}

}  // namespace dh::tween
