#pragma once
// Engine-internal access to the SDL window behind dh::platform::Window (renderer and input only).
#include <SDL2/SDL.h>

#include "engine/platform/window.hpp"

namespace dh::platform {

struct Window::Native {
  SDL_Window* window = nullptr;
};

inline SDL_Window* sdlWindow(const Window& window) {
  return window.native().window;
}

}  // namespace dh::platform
