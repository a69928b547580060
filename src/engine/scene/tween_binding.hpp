#pragma once
// Tweens bound to a scene object: targeted at the object and killed when it is destroyed (before
// its parts and widgets go), so that no tween or callback of it outlives what it animates, however
// the object goes (its own end, a parent destroyed, its scene unloaded).
#include "engine/scene/behaviour.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_manager.hpp"

namespace dh {

class TweensDieWithObject : public BehaviourOf<TweensDieWithObject> {
 public:
  TweensDieWithObject() = default;
  TweensDieWithObject(const TweensDieWithObject&)
      : BehaviourOf<TweensDieWithObject>() {}  // a copy binds its own
  ~TweensDieWithObject() override { tween::tweens().kill(target_); }
  void awake() override { target_ = tween::TargetId(&object()); }
  void onDestroy() override { tween::tweens().kill(target_); }

 private:
  // Kept from awake: a graph torn down without destroy steps still ends the tweens, and the object
  // need not be whole by then.
  tween::TargetId target_;
};

// Targets `t` at `object` and makes its tweens die with it.
inline tween::Tween& bindTo(tween::Tween& t, SceneObject& object) {
  if (object.behaviour<TweensDieWithObject>() == nullptr) object.addBehaviour<TweensDieWithObject>();
  return t.setTarget(tween::TargetId(&object));
}

}  // namespace dh
