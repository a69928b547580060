#pragma once
// A list of listeners, as buttons, toggles, sliders and input fields raise them. A listener may
// add or remove listeners (even clear the list) while the event is being raised; the change counts
// from the next raise.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace dh::ui {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void addListener(Listener f) { listeners_.push_back(std::move(f)); }
  void removeAllListeners() { listeners_.clear(); }
  // Replaces every listener with this one (an empty function clears the list).
  UiEvent& operator=(Listener f) {
    listeners_.clear();
    if (f) listeners_.push_back(std::move(f));
    return *this;
  }
  void invoke(Args... args) const {
    if (listeners_.empty()) return;
    const auto snapshot = listeners_;
    for (const auto& f : snapshot) f(args...);
  }
  [[nodiscard]] std::size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace dh::ui
