#pragma once
// A routine that resumes over frames (a C++20 coroutine). It runs at once up to its first pause; the
// frame loop resumes it once per frame after its pause is over:
//
//   Routine launch() {
//     while (!ready()) co_await WaitForSeconds{0.016f};
//     co_await NextFrame{};
//   }
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace dh {

struct WaitForSeconds {
  float seconds = 0.0f;  // game (scaled) seconds
};
struct WaitUntil {
  std::function<bool()> condition;
};
struct NextFrame {};

class Routine {
 public:
  struct promise_type {
    float waitSeconds = 0.0f;
    std::function<bool()> waitUntil;
    std::exception_ptr failure;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }

    std::suspend_always await_transform(WaitForSeconds w) noexcept {
      waitSeconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(WaitUntil w) noexcept {
      waitUntil = std::move(w.condition);
      return {};
    }
    std::suspend_always await_transform(NextFrame) noexcept { return {}; }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }

  // One frame of `dt` game seconds: counts down the pause and resumes when it is over. A failure
  // inside the routine is rethrown here. Returns whether the routine still runs.
  bool step(float dt) {
    if (done()) return false;
    promise_type& p = handle_.promise();
    if (p.waitSeconds > 0.0f) {
      p.waitSeconds -= dt;
      if (p.waitSeconds > 0.0f) return true;
    }
    if (p.waitUntil) {
      if (!p.waitUntil()) return true;
      p.waitUntil = nullptr;
    }
    handle_.resume();
    rethrow();
    return !done();
  }

  void rethrow() const {
    if (handle_ && handle_.promise().failure) std::rethrow_exception(handle_.promise().failure);
  }

 private:
  explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace dh
