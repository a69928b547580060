/*
 * Passes a non-empty address to SDL; an empty one returns false.
 */
#include "engine/platform/open_url.hpp"

#include <SDL2/SDL.h>

namespace dh::platform {

bool openUrl(const std::string& url) {
  return !url.empty() && SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace dh::platform
