#pragma once
// Countdown timers, as a global variable (TimerVariable, holding a Timer that other systems read,
// launch, pause and extend) or as a component on an entity (TimerComponent). TimerSystem counts both
// down every frame at their speed, in game time or real time; a timer that has run out while active
// is marked finished one frame later.
#include <string>
#include <string_view>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"

namespace dh {
class SceneTypes;
}

namespace dh::game {

struct Timer {
  float timeLeft = 0.0f;   // seconds; may go slightly below 0
  float timeTotal = 0.0f;  // seconds; what a launch starts from, and the ceiling of Add
  float addValue = 0.0f;   // what Add() without argument adds
  float decreaseMultiplier = 1.0f;
  bool active = false;
  bool isUnscaledTime = false;  // counts real time
  bool finished = false;        // ran out while active
  bool UseDDE = false;          // carried and saved; no rule reads it
  std::string DDEClassName;

  [[nodiscard]] std::string ToString() const;
  friend bool operator==(const Timer&, const Timer&) = default;
};

struct TimerComponent {
  float timeLeft = 0.0f;
  float timeTotal = 0.0f;
  float addValue = 0.0f;
  float decreaseMultiplier = 0.0f;
  bool active = false;
  bool isUnscaledTime = false;
  bool finished = false;
  bool launchTimer = false;  // launch at the end of this frame's update
  bool useDDE = false;
  std::string DDEClassName;

  [[nodiscard]] std::string ToString() const;
  friend bool operator==(const TimerComponent&, const TimerComponent&) = default;
};

// Saved as {"value": {timeLeft, timeTotal, addValue, decreaseMultiplier, active, isUnscaledTime,
// finished, UseDDE, DDEClassName}}. The operations change the timer in place and notify no one.
class TimerVariable : public ecs::GlobalVariable<Timer> {
 public:
  TimerVariable(std::string name, std::string_view identifier, Timer initial = {}, bool saved = false);
  // Whole seconds left and total, as the game's timers are set up.
  TimerVariable(std::string name, std::string_view identifier, int timeLeft, int timeTotal,
                float decreaseMultiplier, bool active, bool unscaled, bool saved = false);

  [[nodiscard]] std::string toText(const Timer& value) const override;
  [[nodiscard]] Timer fromText(std::string_view text) const override;

  void LaunchTimer();
  // Sets the time left to 0; an active timer finishes on the next update.
  void StopTimer();
  void Pause();
  void Continue();
  // Revives a finished timer; never above timeTotal.
  void Add(float value);
  void Add();
  // No lower bound.
  void Subtract(float value);

  [[nodiscard]] Timer& timer() { return mutableValue(); }
};

// A TimerComponent record as a global; saved as the record's own JSON. The timer system does not
// advance it.
class TimerComponentVariable : public ecs::GlobalVariable<TimerComponent> {
 public:
  TimerComponentVariable(std::string name, std::string_view identifier, TimerComponent initial = {},
                         bool saved = false);
  TimerComponentVariable(std::string name, std::string_view identifier, float timeLeft, float timeTotal,
                         float decreaseMultiplier, bool active, bool unscaled, bool saved = false);

  [[nodiscard]] std::string toText(const TimerComponent& value) const override;
  [[nodiscard]] TimerComponent fromText(std::string_view text) const override;

  void LaunchTimer();
};

// One frame's countdown of a timer: the step for game time is multiplier x dt; real time undoes the
// time scale, and a scale of 0 (a paused game) stops even real-time timers.
template <class T>
void countDown(T& t, float deltaTime, float timeScale) {
  if (t.timeLeft > 0.0f && t.active) {
    float step = t.decreaseMultiplier * deltaTime;
    if (t.isUnscaledTime) step = timeScale > 0.0f ? t.decreaseMultiplier * deltaTime / timeScale : 0.0f;
    t.timeLeft -= step;
  } else if (t.timeLeft <= 0.0f && t.active) {
    t.finished = true;
  }
}

class TimerSystem : public ecs::System {
 public:
  // The timer variables counted down, in this order (scene data).
  std::vector<TimerVariable*> timers;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter components_;
  ecs::Filter lists_;  // the scene's TimerSystemTimers lists
};

// Registers TimerProvider, the "timer" global kind, TimerSystem and TimerSystemTimers (a scene
// object whose `timers` list names the timer variables the system counts down, in that order).
void registerTimerTypes(SceneTypes& types);

}  // namespace dh::game
