#pragma once
// The on-screen joystick: a touch or mouse drag that starts in the lower part of the screen (and
// not on a widget) places the stick under the finger; the knob follows within the stick's radius.
// Its axes run from -1 to 1 and are not normalised, so a half-deflected stick asks for half speed.
// Keys and a gamepad steer through the same joystick while no finger holds it, so the game reads
// one widget. A disabled joystick reads zero and is not drawn.
#include <glm/vec2.hpp>

namespace dh::input {

class Joystick {
 public:
  bool enabled = true;
  float deadZone = 0.08f;        // fraction of the radius that still reads zero
  float region = 0.6f;           // fraction of the screen height, from the bottom, where a drag starts
  float radiusFraction = 0.11f;  // of the smaller screen side

  void setScreenSize(glm::vec2 pixels) { screen_ = pixels; }
  [[nodiscard]] float radius() const;

  // Returns true when the joystick takes the pointer.
  bool pointerDown(glm::vec2 screenPoint);
  void pointerMove(glm::vec2 screenPoint);
  void pointerUp();
  // Axes from keys or a gamepad, used while no pointer holds the stick.
  void setExternalAxes(glm::vec2 axes) { external_ = axes; }

  [[nodiscard]] float horizontal() const { return axes().x; }
  [[nodiscard]] float vertical() const { return axes().y; }
  [[nodiscard]] glm::vec2 axes() const;
  [[nodiscard]] bool held() const { return held_; }
  // Where to draw (pixels, y up): the stick's centre and its knob.
  // At rest (keys, gamepad, nothing) the stick sits at the bottom centre.
  [[nodiscard]] glm::vec2 centre() const;
  [[nodiscard]] glm::vec2 knob() const;

 private:
  glm::vec2 screen_{1280.0f, 720.0f};
  glm::vec2 centre_{0.0f};
  glm::vec2 pointer_{0.0f};
  glm::vec2 external_{0.0f};
  bool held_ = false;
};

}  // namespace dh::input
