#include <algorithm>
#include <cctype>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics_setup.hpp"
#include "app/commands.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/clip_library.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/scene_audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_script.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/frame_pacer.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/scene/runtime.hpp"
#include "ecs/global_event.hpp"
#include "ecs/world.hpp"
#include "engine/store/device_store.hpp"
#include "game/fish/fish_moving_system.hpp"
#include "game/framework/play_hold.hpp"

namespace dh::app {

namespace {

struct PlayOptions {
  bool portrait = false;
  bool fullscreen = false;
  std::int64_t frames = 0;  // 0: until closed (the option itself takes 1 or more)
  std::string screenshot;
  std::string inputScript;
  std::string renderer;
  bool mute = false;
  bool checkTexts = false;  // fail the run on a text too big for its box or a glyph no font has
  float minTextSize = 0.0f;  // with checkTexts: texts in these windows drawn smaller fail too
  std::vector<std::string> minTextSizeIn;
};

// A day and a half of frames at 60 Hz: a scripted run longer than that is a typing mistake.
constexpr long long maxPlayFrames = 10'000'000;

// The screen canvas order the on-screen joystick draws at (content/*.json: the heads-up display's
// canvases lie below it, the windows' canvases above).
constexpr int kJoystickSortOrder = 5;

void drawJoystick(render::Renderer& r, const input::Joystick& j, float screenHeight) {
  if (!j.enabled) return;
  const glm::vec2 c{j.centre().x, screenHeight - j.centre().y};
  const glm::vec2 k{j.knob().x, screenHeight - j.knob().y};
  const float radius = j.radius();
  const float a = j.held() ? 1.0f : 0.55f;
  r.fillCircle(c, radius, render::Rgba{10, 30, 50, 70}.withAlpha(a));
  r.fillCircle(c, radius * 0.94f, render::Rgba{255, 255, 255, 30}.withAlpha(a));
  r.fillCircle(k, radius * 0.42f, render::Rgba{0, 0, 0, 50}.withAlpha(a));
  r.fillCircle(k, radius * 0.38f, render::Rgba{245, 248, 252, 220}.withAlpha(a));
}

std::string joinedNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// SDL replaces a driver name it does not know with its default without a word: a typing mistake
// would go unnoticed, so the name is checked first (ignoring case, as SDL compares them).
void checkRenderer(std::string name) {
  std::string source = "--renderer";
  if (name.empty()) {
    const char* env = std::getenv("DEEPHAUL_RENDER_DRIVER");
    if (env == nullptr || *env == '\0') return;
    name = env;
    source = "DEEPHAUL_RENDER_DRIVER";
  }
  const std::vector<std::string> names = platform::renderDriverNames();
  for (const std::string& n : names)
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return;
  throw UsageError(source + ": unknown render driver \"" + name + "\" (one of: " + joinedNames(names) + ")");
}

int runPlay(const PlayOptions& o) {
  // A script that cannot be read is the command line's fault, display or not.
  std::optional<input::InputScript> script;
  if (!o.inputScript.empty()) {
    try {
      script = input::InputScript::load(o.inputScript);
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
  }
  std::string why;
  if (!platform::displayAvailable(&why)) {
    std::fprintf(stderr,
                 "deephaul: no display to open a window on (%s); try `deephaul sim` for a headless run\n",
                 why.c_str());
    return 1;
  }
  const std::filesystem::path content = contentDirectory();
  checkGameContent(content);
  // Scripted or counted runs are tests and demos: fixed steps, no sound device, nothing saved.
  const bool fixedStep = script.has_value() || o.frames > 0;
  std::unique_ptr<KeyValueStore> storage;
  if (!fixedStep) {
    try {
      storage = DeviceStore::open(defaultStoreFile(dataDirectory()));
    } catch (const std::exception& e) {
      log::warning("play: progress will not be saved ({})", e.what());
    }
  }
  if (fixedStep && !globalOptions().dataDir.empty())
    log::message("play: a scripted run keeps its progress in memory; {} is used for F12 screenshots only",
                 globalOptions().dataDir);
  if (storage == nullptr) storage = std::make_unique<MemoryStore>();
  setStore(storage.get());
  startAdService(false, fixedStep);
  struct ResetStore {
    ~ResetStore() {
      stopAdService();
      setStore(nullptr);
      input::resetCurrent();
    }
  } resetStore;
  registerContentTypes();
#if defined(__GLIBC__)
  // Pictures of the caches (a sea strip is about 1 MB) come and go all game long. glibc raises its
  // threshold for mapping large blocks each time one is freed, after which they come from the heap
  // and leave holes that it cannot give back: the window's heap crept up by several percent an
  // hour. A fixed threshold keeps every picture in its own mapping, returned when it is dropped.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  // The window's fish move on the main thread and one worker: the sea near the boat holds a few
  // hundred, and a worker per core spins between frames for longer than it saves (docs/desktop.md).
  game::setFishWorkerCount(2);

  platform::WindowOptions wo;
  if (o.portrait) {
    wo.width = 720;
    wo.height = 1280;
  }
  wo.fullscreen = o.fullscreen;
  platform::Window window(wo);
  render::RendererOptions ro;
  ro.driver = o.renderer;
  render::Renderer renderer(window, ro);
  render::SpriteLibrary sprites(renderer, std::vector<std::filesystem::path>{artDirectory(), content / "sprites"});
  render::SceneRenderer scene(renderer, sprites);
  scene.ui().recordTextFaults = o.checkTexts;
  scene.ui().minTextSize = o.minTextSize;
  scene.ui().minTextSizeIn = o.minTextSizeIn;

  audio::Mixer mixer;
  audio::AudioDevice device(mixer, fixedStep);
  mixer.setMuted(o.mute);
  audio::ClipLibrary clips(content / "sounds");
  audio::SceneAudio sceneAudio(mixer, clips);

  RuntimeOptions options;
  options.contentDirectory = content;
  Runtime runtime(options);
  const AnalyticsSetup analytics(runtime, content, false);
  game::PlayHold::enabled = true;  // a player answers the consent dialog before play
  setSplashScreenFinished(true);
  try {
    runtime.scenes().loadScene("boot");
  } catch (const SceneLoadError& e) {
    throw UsageError(e.what());
  }

  input::InputSystem input(true);
  platform::FramePacer pacer(window.refreshRate(), !renderer.vsync() && !fixedStep);
  log::message("play: {}x{} renderer {}{}, {}", renderer.size().x, renderer.size().y, renderer.driverName(),
               renderer.vsync() ? " (vsync)" : "", device.status());
  const SceneLoadOperation* failedScene = nullptr;
  bool booting = true;
  input.joystick().enabled = false;

  std::int64_t frameNumber = 0;
  bool quit = false;
  std::string shotThisFrame;
  std::string shotError;
  glm::ivec2 size = renderer.size();

  runtime.onInput = [&] {
    size = renderer.size();
    input.setScreenSize(glm::vec2(size));
    // Nothing runs between the last frame's render step and this input step.
    scene.prepare(runtime.graph(), frameNumber > 0);
    input.ui().setCanvases(scene.screenCanvases());
    input.ui().layoutScrollViews();
    input.beginFrame();
    shotThisFrame.clear();
    if (script) {
      for (const input::ScriptAction& a : script->due(frameNumber)) {
        const glm::vec2 p{a.point.x, static_cast<float>(size.y) - a.point.y};
        using K = input::ScriptAction::Kind;
        switch (a.kind) {
          case K::ClickWidget: {
            ui::Widget* w = nullptr;
            for (ui::Canvas* c : scene.screenCanvases())
              if (w == nullptr) w = findWidget(c->root(), a.text);
            if (w == nullptr)
              throw UsageError(o.inputScript + ":" + std::to_string(a.line) + ": no widget '" + a.text + "'");
            const glm::vec2 c = w->screenRect().center();
            input.injectPointerDown(c);
            input.injectPointerUp(c);
            break;
          }
          case K::ClickPoint:
            input.injectPointerDown(p);
            input.injectPointerUp(p);
            break;
          case K::Axes:
            input.setScriptedAxes(a.point, true);
            break;
          case K::AxesOff:
            input.setScriptedAxes({0, 0}, false);
            break;
          case K::Down:
            input.injectPointerDown(p);
            break;
          case K::Move:
            input.injectPointerMove(p);
            break;
          case K::Up:
            input.injectPointerUp(p);
            break;
          case K::KeyPress:
            input.injectKey(a.key, true);
            input.injectKey(a.key, false);
            break;
          case K::Type:
            input.injectText(a.text);
            break;
          case K::Screenshot:
            shotThisFrame = a.text;
            break;
          case K::Publish: {
            ecs::GlobalBase* g = runtime.world().globals().findByName(a.text);
            if (auto* signal = dynamic_cast<ecs::GlobalSignal*>(g))
              signal->publish();
            else if (auto* event = dynamic_cast<ecs::GlobalEvent<std::string>*>(g))
              event->publish(a.payload);
            else
              throw UsageError(o.inputScript + ":" + std::to_string(a.line) + ": no event '" + a.text + "'");
            break;
          }
          case K::Quit:
            quit = true;
            break;
        }
      }
    }
    input.publish();
    const input::InputState& state = input.state();
    if (state.quitRequested) quit = true;
    if (state.wasPressed(input::Key::F11)) window.setFullscreen(!window.fullscreen());
  };

  // The stick belongs to the heads-up display: over the bars and buttons (canvases of a lower
  // order), under every window, the loading screen included (docs/screens.md).
  scene.setOverlay(kJoystickSortOrder,
                   [&] { drawJoystick(renderer, input.joystick(), static_cast<float>(size.y)); });

  runtime.onRender = [&] {
    sceneAudio.update(runtime.graph());
    const render::UiInteraction looks{input.ui().pressed(), input.ui().hovered(), input.ui().focused(),
                                      static_cast<int>(time().unscaledTime * 2.0) % 2 == 0};
    scene.draw(runtime.graph(), looks, static_cast<float>(time().time));
    ++frameNumber;
    const bool last = o.frames > 0 && frameNumber >= o.frames;
    if (input.state().wasPressed(input::Key::F12)) {
      const std::filesystem::path file =
          dataDirectory() / "screenshots" / ("deephaul-" + std::to_string(frameNumber) + ".png");
      // A player's screenshot that cannot be saved is no reason to stop playing.
      try {
        renderer.saveScreenshot(file);
        log::message("screenshot saved to {}", file.string());
      } catch (const std::exception& e) {
        log::warning("screenshot not saved: {}", e.what());
      }
    }
    // A scripted or final screenshot is what the run is for: failing to save it ends the run.
    const auto save = [&](const std::string& file) {
      try {
        renderer.saveScreenshot(file);
      } catch (const std::exception& e) {
        shotError = e.what();
        quit = true;
      }
    };
    if (!shotThisFrame.empty()) save(shotThisFrame);
    if (last && !o.screenshot.empty()) save(o.screenshot);
    renderer.present();
    if (last) quit = true;
  };

  while (!quit) {
    if (fixedStep)
      runtime.step();
    else
      runtime.frameReal(pacer.lastRealSeconds() > 0 ? pacer.lastRealSeconds() : 1.0 / 60.0);
    pacer.setTargetRate(time().targetFrameRate);
    (void)pacer.endFrame();
    if (booting) {
      const BootState boot = bootState(runtime.graph());
      // A scene that did not load leaves the player on a loading screen for ever.
      if ((failedScene = boot.failed) != nullptr) quit = true;
      // The stick is neither drawn over the loading screen nor taken while it shows; once the game
      // runs, the graph is no longer walked each frame.
      booting = boot.loading;
      input.joystick().enabled = !booting;
    }
  }
  runtime.quit();
  platform::quitHooks().run();
  if (failedScene != nullptr) {
    reportFailedScene(*failedScene);
    return 1;
  }
  if (!shotError.empty()) {
    std::fprintf(stderr, "deephaul: cannot save the screenshot: %s\n", shotError.c_str());
    return 1;
  }
  if (o.checkTexts && !scene.ui().textFaults.empty()) {
    std::vector<std::string> faults = scene.ui().textFaults;
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    for (const std::string& f : faults) std::fprintf(stderr, "deephaul: %s\n", f.c_str());
    return 3;
  }
  return 0;
}

}  // namespace

ui::Widget* findWidget(ui::Widget& root, const std::string& path) {
  ui::Widget* w = &root;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string name =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!name.empty()) {
      ui::Widget* next = w->findChild(name);
      if (next == nullptr && w == &root && name == root.name) next = w;
      if (next == nullptr) return nullptr;
      w = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return w;
}

void addPlayCommand(CLI::App& app) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand("play", "play the game in a window (the default)");
  play->add_flag("--portrait", options->portrait, "a 720 x 1280 window, as on a phone");
  play->add_flag("--fullscreen", options->fullscreen, "fill the screen (F11 switches while playing)");
  CLI::Option* frames =
      play->add_option("--frames", options->frames,
                       "stop after N frames, 1 or more (fixed 1/60 s steps, nothing saved; default: "
                       "until the window is closed)")
          ->type_name("N")
          ->check(wholeNumber("--frames", 1, maxPlayFrames,
                              "1 or more (a whole number up to " + std::to_string(maxPlayFrames) +
                                  "; leave it out to play until the window is closed)"));
  play->add_option("--screenshot", options->screenshot, "save the last frame as a PNG (with --frames)")
      ->type_name("FILE")
      ->check(nonEmptyPath("--screenshot"));
  play->add_option("--input", options->inputScript,
                   "run an input script (fixed steps, nothing saved; see docs/desktop.md)")
      ->type_name("FILE")
      ->check(nonEmptyPath("--input"));
  play->add_option("--renderer", options->renderer,
                   "render driver: " + joinedNames(platform::renderDriverNames()) +
                       " (default: $DEEPHAUL_RENDER_DRIVER, else SDL's choice)")
      ->type_name("NAME");
  play->add_flag("--mute", options->mute, "start with the sound off");
  addAdsOption(*play);
  play->add_flag("--check-texts", options->checkTexts,
                 "exit with status 3 listing every text too big for its box or with a glyph no font has");
  play->add_option("--min-text-size", options->minTextSize,
                   "with --check-texts: a text of the windows named by --min-text-in drawn smaller (pixels) fails too")
      ->type_name("PX")
      ->check(CLI::Range(1.0f, 200.0f));
  play->add_option("--min-text-in", options->minTextSizeIn, "the windows (widget names) --min-text-size applies to")
      ->type_name("NAME")
      ->delimiter(',');
  play->callback([options, frames] {
    if (frames->count() > 0 && options->frames < 1)
      throw UsageError("--frames must be 1 or more (leave it out to play until the window is closed)");
    if (!options->screenshot.empty() && options->frames == 0)
      throw UsageError("--screenshot needs --frames N");
    checkRenderer(options->renderer);
    int code = 1;
    try {
      code = runPlay(*options);
    } catch (...) {
      platform::shutdown();
      throw;
    }
    platform::shutdown();
    exitCode() = code;
  });
}

}  // namespace dh::app
