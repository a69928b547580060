#include "engine/platform/window.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/sdl_video.hpp"
#include "engine/platform/sdl_window.hpp"

namespace dh::platform {

namespace {
int videoUsers = 0;
}

bool acquireVideo(const char** error) {
  if (videoUsers == 0) {
    // Keep the compositor on: a game window that switches it off flickers other windows.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // Without a runtime folder (and no absolute WAYLAND_DISPLAY) no Wayland compositor can be found,
    // and the Wayland library prints an error line of its own when SDL asks it to try: SDL is not
    // asked. A driver named in SDL_VIDEODRIVER is left to SDL.
    const auto unset = [](const char* name) {
      const char* v = std::getenv(name);
      return v == nullptr || *v == '\0';
    };
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (unset("SDL_VIDEODRIVER") && unset("XDG_RUNTIME_DIR") && (wayland == nullptr || wayland[0] != '/'))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      if (error != nullptr) *error = SDL_GetError();
      return false;
    }
  }
  ++videoUsers;
  return true;
}

void releaseVideo() {
  if (videoUsers > 0 && --videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void shutdown() {
  videoUsers = 0;
  SDL_Quit();
}

bool displayAvailable(std::string* reason) {
  const char* error = nullptr;
  if (!acquireVideo(&error)) {
    if (reason != nullptr) *reason = error != nullptr ? error : "no video driver";
    return false;
  }
  const bool any = SDL_GetNumVideoDisplays() > 0;
  if (!any && reason != nullptr) *reason = "the video driver reports no display";
  // Without a display SDL falls back to drivers that draw nowhere: a window nobody sees, played for
  // ever. They are for those who ask for them by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible =
      driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool refused = any && invisible && (asked == nullptr || *asked == '\0');
  if (refused && reason != nullptr)
    *reason = std::string("SDL found only its invisible \"") + driver +
              "\" video driver; set SDL_VIDEODRIVER to use it anyway";
  releaseVideo();
  return any && !refused;
}

std::vector<std::string> renderDriverNames() {
  std::vector<std::string> names;
  const int n = SDL_GetNumRenderDrivers();
  for (int i = 0; i < n; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr) names.emplace_back(info.name);
  }
  return names;
}

Window::Window(const WindowOptions& options) : native_(std::make_unique<Native>()) {
  const char* error = nullptr;
  if (!acquireVideo(&error)) throw NoDisplayError(error != nullptr ? error : "no video driver");
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  native_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
  if (native_->window == nullptr) {
    const std::string why = SDL_GetError();
    releaseVideo();
    throw NoDisplayError(why);
  }
  fullscreen_ = options.fullscreen;
  SDL_SetWindowMinimumSize(native_->window, 320, 240);
}

Window::~Window() {
  if (native_->window != nullptr) SDL_DestroyWindow(native_->window);
  releaseVideo();
}

glm::ivec2 Window::pixelSize() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(native_->window, &w, &h);
  return {w, h};
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(native_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void Window::setTitle(const std::string& title) {
  SDL_SetWindowTitle(native_->window, title.c_str());
}

int Window::refreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(native_->window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

}  // namespace dh::platform
