#pragma once
// What the player did this frame, as the game reads it (no SDL types). Screen points are pixels,
// origin bottom-left, y up, as the widget model uses them.
#include <glm/vec2.hpp>

#include <bitset>
#include <cstddef>
#include <string>

namespace dh::input {

enum class Key : std::size_t { W, A, S, D, Up, Down, Left, Right, Space, Enter, Backspace, Escape, F11, F12, count };

struct InputState {
  std::bitset<static_cast<std::size_t>(Key::count)> held;
  std::bitset<static_cast<std::size_t>(Key::count)> pressed;  // went down this frame
  glm::vec2 pointer{0.0f};
  bool pointerHeld = false;
  bool pointerPressed = false;   // went down this frame
  bool pointerReleased = false;  // went up this frame
  glm::vec2 keyboardAxes{0.0f};  // WASD / arrows, -1 .. 1, diagonals normalised
  glm::vec2 gamepadAxes{0.0f};   // left stick after its dead zone
  std::string typed;             // text typed this frame (UTF-8)
  bool quitRequested = false;    // window closed or Escape

  [[nodiscard]] bool isHeld(Key k) const { return held[static_cast<std::size_t>(k)]; }
  [[nodiscard]] bool wasPressed(Key k) const { return pressed[static_cast<std::size_t>(k)]; }
};

}  // namespace dh::input
