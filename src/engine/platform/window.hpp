#pragma once
// The game's window. SDL stays behind this header: the engine's renderer and input reach the native
// handle through engine/platform/sdl_window.hpp, the game never does.
#include <glm/vec2.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dh::platform {

struct WindowOptions {
  std::string title = "Deep Haul";
  int width = 1280;  // logical size before the system's scaling
  int height = 720;
  bool fullscreen = false;  // borderless desktop-sized
  bool resizable = true;
  bool hidden = false;  // off-screen runs (benchmarks) still need a real window to draw into
};

// Thrown when no display can be opened (no DISPLAY, no Wayland socket, a server that refuses us).
struct NoDisplayError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// True when a window could be opened here; `reason` receives the video driver's complaint otherwise.
[[nodiscard]] bool displayAvailable(std::string* reason = nullptr);

// The render drivers this build of SDL offers ("opengl", "software", ...), for checking a name
// before SDL quietly replaces an unknown one with its default.
[[nodiscard]] std::vector<std::string> renderDriverNames();

// Releases everything the platform layer holds process-wide (call after the last window, renderer,
// audio device and input system are gone, before exit).
void shutdown();

class Window {
 public:
  explicit Window(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the drawable area in pixels (what the renderer fills).
  [[nodiscard]] glm::ivec2 pixelSize() const;
  [[nodiscard]] bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool on);
  void setTitle(const std::string& title);
  // Refresh rate of the display the window is on, 60 when the system does not say.
  [[nodiscard]] int refreshRate() const;

  struct Native;
  [[nodiscard]] Native& native() const { return *native_; }

 private:
  std::unique_ptr<Native> native_;
  bool fullscreen_ = false;
};

}  // namespace dh::platform
