#pragma once
// What the player did this frame, as the game reads it (no SDL types). Screen points are pixels,
// origin bottom-left, y up, as the widget model uses them.
#include <bitset>
#include <cstddef>
#include <glm/vec2.hpp>
#include <string>

namespace dh::input {

enum class Key : std::size_t {
  W,
  A,
  S,
  D,
  Up,
  Down,
  Left,
  Right,
  Space,
  Enter,
  Backspace,
  Escape,
  F11,
  F12,
  count
};

struct InputState {
  std::bitset<static_cast<std::size_t>(Key::count)> held;
  std::bitset<static_cast<std::size_t>(Key::count)> pressed;  // went down this frame
  glm::vec2 pointer{0.0f};
  bool pointerHeld = false;
  bool pointerPressed = false;   // went down this frame
  bool pointerReleased = false;  // went up this frame
  glm::vec2 keyboardAxes{0.0f};  // WASD / arrows, -1 .. 1, diagonals normalised
  glm::vec2 gamepadAxes{0.0f};   // left stick after its dead zone
  // The joystick as the game steers by it: the on-screen stick while a finger holds it, else keys,
  // a gamepad or a script (-1 .. 1, not normalised). Set by InputSystem::publish().
  glm::vec2 axes{0.0f};
  std::string typed;           // text typed this frame (UTF-8)
  bool quitRequested = false;  // window closed or Escape

  [[nodiscard]] bool isHeld(Key k) const { return held[static_cast<std::size_t>(k)]; }
  [[nodiscard]] bool wasPressed(Key k) const { return pressed[static_cast<std::size_t>(k)]; }
};

// This frame's input as the game's systems read it: the window publishes it in the frame loop's
// input step, before any system runs. Headless runs (and frames before the first publish) read a
// state where nothing is held and the axes are zero.
[[nodiscard]] const InputState& current();
void setCurrent(const InputState& state);
// Back to "nothing held" (the window closing, tests).
void resetCurrent();

}  // namespace dh::input
