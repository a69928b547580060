#pragma once
// A countdown in seconds.
namespace dh::game {

class TimerAction {
 public:
  TimerAction() = default;
  explicit TimerAction(float cooldownSeconds) : cooldown(cooldownSeconds) {}

  float cooldown = 0.0f;  // what Start() counts down from

  void Start() { remainingTime_ = cooldown; }
  void Stop() { remainingTime_ = 0.0f; }
  // A negative step (a clock that went back) leaves the timer as it is.
  void Update(float deltaTime) {
    if (deltaTime < 0.0f) return;
    const float left = remainingTime_ - deltaTime;
    remainingTime_ = left > 0.0f ? left : 0.0f;
  }
  [[nodiscard]] bool isActive() const { return remainingTime_ > 0.0f; }
  [[nodiscard]] float remainingTime() const { return remainingTime_; }

  friend bool operator==(const TimerAction&, const TimerAction&) = default;

 private:
  float remainingTime_ = 0.0f;  // never below 0; not saved
};

}  // namespace dh::game
