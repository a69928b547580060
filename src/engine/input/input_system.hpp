#pragma once
// Reads the window's events (keyboard, mouse, touch, game controllers, text input, window close)
// once per frame and routes the pointer: widgets first (UiPointer), then the joystick. Scripts and
// tests inject the same events through the inject* calls, so a scripted run takes the real path.
#include <glm/vec2.hpp>
#include <memory>
#include <string_view>

#include "engine/input/input_state.hpp"
#include "engine/input/joystick.hpp"
#include "engine/input/ui_pointer.hpp"

namespace dh::input {

class InputSystem {
 public:
  // `useDevices` false: no SDL at all (tests drive everything through inject*).
  explicit InputSystem(bool useDevices = true);
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  void setScreenSize(glm::vec2 pixels);
  // Clears the per-frame flags and reads every pending event.
  void beginFrame();
  // Polls without clearing (after injections of the same frame).
  void poll();

  // Points are pixels, y up.
  void injectPointerDown(glm::vec2 p);
  void injectPointerMove(glm::vec2 p);
  void injectPointerUp(glm::vec2 p);
  void injectKey(Key key, bool down);
  void injectText(std::string_view text);
  // Axes that steer like a gamepad until cleared with std::nullopt-like {0, 0} and `active` false.
  void setScriptedAxes(glm::vec2 axes, bool active);

  // Copies this frame's state, with the joystick's axes, to input::current() for the game's systems.
  void publish();

  [[nodiscard]] const InputState& state() const { return state_; }
  [[nodiscard]] Joystick& joystick() { return joystick_; }
  [[nodiscard]] UiPointer& ui() { return ui_; }

  struct Devices;

 private:
  void updateAxes();

  InputState state_;
  Joystick joystick_;
  UiPointer ui_;
  glm::vec2 screen_{1280.0f, 720.0f};
  glm::vec2 scripted_{0.0f};
  bool scriptedActive_ = false;
  bool pointerOnUi_ = false;
  bool pointerOnJoystick_ = false;
  std::unique_ptr<Devices> devices_;
};

}  // namespace dh::input
