#include "engine/platform/rumble.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace dh::platform {

bool rumble(float low, float high, int milliseconds) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 || milliseconds <= 0) return false;
  const auto strength = [](float s) { return static_cast<Uint16>(std::clamp(s, 0.0f, 1.0f) * 65535.0f); };
  bool any = false;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    // Only controllers the input layer holds open: looking one up does not open it.
    SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
    if (c == nullptr) continue;
    any |= SDL_GameControllerRumble(c, strength(low), strength(high), static_cast<Uint32>(milliseconds)) == 0;
  }
  return any;
}

}  // namespace dh::platform
