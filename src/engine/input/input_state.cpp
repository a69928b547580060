#include "engine/input/input_state.hpp"

namespace dh::input {

namespace {
InputState& shared() {
  static InputState state;
  return state;
}
}  // namespace

const InputState& current() {
  return shared();
}

void setCurrent(const InputState& state) {
  InputState& s = shared();
  // Field by field so that the text buffer keeps its capacity: publishing allocates nothing.
  s.held = state.held;
  s.pressed = state.pressed;
  s.pointer = state.pointer;
  s.pointerHeld = state.pointerHeld;
  s.pointerPressed = state.pointerPressed;
  s.pointerReleased = state.pointerReleased;
  s.keyboardAxes = state.keyboardAxes;
  s.gamepadAxes = state.gamepadAxes;
  s.axes = state.axes;
  s.typed.assign(state.typed);
  s.quitRequested = state.quitRequested;
}

void resetCurrent() {
  setCurrent(InputState{});
}

}  // namespace dh::input
