/*
 * Turns a drag into a stick vector: the press fixes the centre, and axes() divides the pointer's
 * offset by the radius, or uses the external axes while nothing is held.
 */
#include "engine/input/joystick.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

namespace dh::input {

float Joystick::radius() const {
  // On 1280 x 720 this is 720 * 0.11 = 79.2 pixels; the minimum of 8 keeps axes() from dividing by
  // zero.
  return std::max(8.0f, std::min(screen_.x, screen_.y) * radiusFraction);
}

bool Joystick::pointerDown(glm::vec2 p) {
  if (!enabled || p.y > screen_.y * region) return false;
  held_ = true;
  centre_ = p;
  pointer_ = p;
  return true;
}

void Joystick::pointerMove(glm::vec2 p) {
  if (held_) pointer_ = p;
}

void Joystick::pointerUp() {
  held_ = false;
}

glm::vec2 Joystick::axes() const {
  if (!enabled) return {0.0f, 0.0f};
  glm::vec2 v = held_ ? (pointer_ - centre_) / radius() : external_;
  const float len = glm::length(v);
  if (len < deadZone) return {0.0f, 0.0f};
  if (len > 1.0f) v /= len;
  return v;
}

glm::vec2 Joystick::centre() const {
  return held_ ? centre_ : glm::vec2(screen_.x * 0.5f, screen_.y * 0.2f);
}

glm::vec2 Joystick::knob() const {
  return centre() + axes() * radius();
}

}  // namespace dh::input
