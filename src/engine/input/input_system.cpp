/*
 * Gathers SDL events and injected calls into one InputState per frame. beginFrame clears the
 * one-frame flags and polls; key, text and left-button events then go through the same inject*
 * methods that scripts call. A press is offered to the UI first and to the joystick only if the UI
 * refuses it, and that choice holds until the release. Keys, gamepad and scripted axes meet in
 * updateAxes, which gives the joystick a single external vector. publish comes last, because only
 * there are the joystick's axes copied into the state.
 */
#include "engine/input/input_system.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/core/log.hpp"

namespace dh::input {

// Exists only when the system was built with devices; while devices_ is null, poll leaves SDL
// alone. It owns the opened controllers, which must be closed before their subsystem shuts down.
struct InputSystem::Devices {
  std::vector<SDL_GameController*> controllers;
  bool textInput = false;

  ~Devices() {
    for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
};

namespace {

// Leaves `key` unwritten when it returns false, so a caller may read it only after true.
bool mapKey(SDL_Keycode code, Key& key) {
  switch (code) {
    case SDLK_w:
      key = Key::W;
      return true;
    case SDLK_a:
      key = Key::A;
      return true;
    case SDLK_s:
      key = Key::S;
      return true;
    case SDLK_d:
      key = Key::D;
      return true;
    case SDLK_UP:
      key = Key::Up;
      return true;
    case SDLK_DOWN:
      key = Key::Down;
      return true;
    case SDLK_LEFT:
      key = Key::Left;
      return true;
    case SDLK_RIGHT:
      key = Key::Right;
      return true;
    case SDLK_SPACE:
      key = Key::Space;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key = Key::Enter;
      return true;
    case SDLK_BACKSPACE:
      key = Key::Backspace;
      return true;
    case SDLK_ESCAPE:
      key = Key::Escape;
      return true;
    case SDLK_F11:
      key = Key::F11;
      return true;
    case SDLK_F12:
      key = Key::F12;
      return true;
    default:
      return false;
  }
}

// Measured on the length of the stick vector, not on each axis, so the dead area is a circle.
constexpr float stickDeadZone = 0.2f;

}  // namespace

InputSystem::InputSystem(bool useDevices) {
  state_.typed.reserve(64);
  if (!useDevices) return;
  devices_ = std::make_unique<Devices>();
  // A failure is only logged: devices_ stays set, so keyboard and mouse events are still polled.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::message("input: no game controllers ({})", SDL_GetError());
}

// Defaulted here because unique_ptr needs the complete Devices type to delete it, and the header
// only declares it.
InputSystem::~InputSystem() = default;

void InputSystem::setScreenSize(glm::vec2 pixels) {
  screen_ = pixels;
  joystick_.setScreenSize(pixels);
}

void InputSystem::beginFrame() {
  // Only the one-frame parts are cleared. Held keys, the pointer and quitRequested carry over to
  // the next frame.
  state_.pressed.reset();
  state_.pointerPressed = false;
  state_.pointerReleased = false;
  state_.typed.clear();
  poll();
}

void InputSystem::poll() {
  if (devices_ != nullptr) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      switch (e.type) {
        case SDL_QUIT:
          state_.quitRequested = true;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          Key k;
          // Auto-repeat events fail this test, so they change neither held nor pressed. Backspace
          // repeats go straight to the UI below, which lets a held key go on deleting.
          if (e.key.repeat == 0 && mapKey(e.key.keysym.sym, k))
            injectKey(k, e.type == SDL_KEYDOWN);
          else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE)
            ui_.backspace();
          break;
        }
        case SDL_TEXTINPUT:
          injectText(e.text.text);
          break;
        case SDL_MOUSEBUTTONDOWN:
          // SDL counts y downwards from the top, the engine upwards from the bottom: on a 720
          // pixel high screen, an event at y 100 becomes 620.
          if (e.button.button == SDL_BUTTON_LEFT) injectPointerDown({e.button.x, screen_.y - e.button.y});
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT) injectPointerUp({e.button.x, screen_.y - e.button.y});
          break;
        case SDL_MOUSEMOTION:
          injectPointerMove({e.motion.x, screen_.y - e.motion.y});
          break;
        case SDL_MOUSEWHEEL:
          break;
        case SDL_CONTROLLERDEVICEADDED:
          // SDL also sends this event for controllers attached at start-up, so there is no
          // separate scan. Here `which` is a device index; in the removal event it is an instance
          // id, hence the different lookup there.
          if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
            devices_->controllers.push_back(c);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          std::erase_if(devices_->controllers, [&](SDL_GameController* c) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
            SDL_GameControllerClose(c);
            return true;
          });
          break;
        default:
          break;
      }
    }
    // Mouse events carry window coordinates; with high-DPI drawables they differ from pixels, which
    // the window's owner handles by keeping the logical and pixel sizes equal (no scaling hint set).
    glm::vec2 stick{0.0f};
    for (SDL_GameController* c : devices_->controllers) {
      const glm::vec2 v{SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f,
                        -SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f};
      // With several controllers, the stick pushed furthest wins; they are not added up.
      if (glm::length(v) > glm::length(stick)) stick = v;
    }
    const float len = glm::length(stick);
    // Rescales what lies beyond the dead zone so that the output starts at 0 instead of jumping to
    // 0.2: a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. Lengths above 1 are cut to 1, and a
    // centred stick takes the zero branch, which avoids dividing by a zero length.
    state_.gamepadAxes = len < stickDeadZone
                             ? glm::vec2(0.0f)
                             : stick * std::min(1.0f, (len - stickDeadZone) / (1.0f - stickDeadZone)) / len;
    // Checked after the event loop, since those events can move the focus. SDL is called only when
    // the answer changes.
    const bool wantText = ui_.focused() != nullptr;
    if (wantText != devices_->textInput) {
      if (wantText)
        SDL_StartTextInput();
      else
        SDL_StopTextInput();
      devices_->textInput = wantText;
    }
  }
  updateAxes();
}

void InputSystem::updateAxes() {
  auto held = [this](Key a, Key b) { return state_.isHeld(a) || state_.isHeld(b); };
  glm::vec2 k{0.0f};
  // Keys steer the boat only while no text field takes the typing.
  if (ui_.focused() == nullptr) {
    k.x = (held(Key::D, Key::Right) ? 1.0f : 0.0f) - (held(Key::A, Key::Left) ? 1.0f : 0.0f);
    k.y = (held(Key::W, Key::Up) ? 1.0f : 0.0f) - (held(Key::S, Key::Down) ? 1.0f : 0.0f);
    // W and D together give (1, 1), length 1.41, which becomes about (0.71, 0.71), so diagonals
    // are no faster.
    if (glm::length(k) > 1.0f) k = glm::normalize(k);
  }
  state_.keyboardAxes = k;
  glm::vec2 external = scriptedActive_ ? scripted_ : k;
  // The gamepad must be pushed further than the keys to win. Active scripted axes override both,
  // even at zero.
  if (!scriptedActive_ && glm::length(state_.gamepadAxes) > glm::length(k)) external = state_.gamepadAxes;
  joystick_.setExternalAxes(external);
}

void InputSystem::injectPointerDown(glm::vec2 p) {
  state_.pointer = p;
  state_.pointerHeld = true;
  state_.pointerPressed = true;
  pointerOnUi_ = ui_.pointerDown(p);
  // The joystick is not even asked when a widget took the press, so at most one of the two flags
  // is set.
  pointerOnJoystick_ = !pointerOnUi_ && joystick_.pointerDown(p);
}

void InputSystem::injectPointerMove(glm::vec2 p) {
  state_.pointer = p;
  // Moves without a press also go to the UI, which uses them for hover.
  if (pointerOnJoystick_)
    joystick_.pointerMove(p);
  else
    ui_.pointerMove(p);
}

void InputSystem::injectPointerUp(glm::vec2 p) {
  state_.pointer = p;
  state_.pointerHeld = false;
  state_.pointerReleased = true;
  if (pointerOnJoystick_)
    joystick_.pointerUp();
  else if (pointerOnUi_)
    (void)ui_.pointerUp(p);
  pointerOnUi_ = pointerOnJoystick_ = false;
}

void InputSystem::injectKey(Key key, bool down) {
  const auto i = static_cast<std::size_t>(key);
  // Set only when the key goes from up to down. The release leaves it set, so a tap that starts
  // and ends within one frame is still seen.
  if (down && !state_.held[i]) state_.pressed[i] = true;
  state_.held[i] = down;
  if (down && key == Key::Escape) {
    // Escape leaves a text field first; with none focused it quits.
    if (ui_.focused() != nullptr)
      ui_.enter();
    else
      state_.quitRequested = true;
  }
  if (down && key == Key::Backspace) ui_.backspace();
  if (down && key == Key::Enter) ui_.enter();
  // Runs after the Escape and Enter handling, because leaving a text field lets held keys steer
  // again.
  updateAxes();
}

void InputSystem::injectText(std::string_view text) {
  state_.typed += text;
  ui_.typed(text);
}

void InputSystem::setScriptedAxes(glm::vec2 axes, bool active) {
  scripted_ = axes;
  scriptedActive_ = active;
  updateAxes();
}

}  // namespace dh::input

namespace dh::input {

void InputSystem::publish() {
  state_.axes = joystick_.axes();
  setCurrent(state_);
}

}  // namespace dh::input
