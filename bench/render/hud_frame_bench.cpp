// render/hud_frame: drawing one frame of the real game at 1280 x 720 - the sea, the boat with its
// rods and ring, the fish around it and every screen canvas of the scenes (the heads-up display's
// bars, catch blocks and labels, the wallet, the buttons) - as `play` draws it: prepare, draw,
// present, with the renderer `play` picks. The game's own step runs between the timed parts, with
// the boat sailing a slow circle among the first school, so the screens change as in play.
// Needs a display (run under `xvfb-run -a`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/window.hpp"
#include "render/bench_display.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/state/markers.hpp"

namespace {

using namespace dh;

void hudFrame(benchmark::State& state) {
  std::string why;
  if (!bench::ensureDisplay(&why)) {
    state.SkipWithError(("no display (" + why + ")").c_str());
    return;
  }
  {
    MemoryStore store;
    setStore(&store);
    app::registerContentTypes();
    input::resetCurrent();
    platform::Window window({"bench", 1280, 720, false, false, false});
    render::Renderer renderer(window, {false, ""});  // no vsync wait: the frame's own cost
    render::SpriteLibrary sprites(renderer, DEEPHAUL_SOURCE_DIR "/content/sprites");
    render::SceneRenderer scene(renderer, sprites);

    RuntimeOptions options;
    options.contentDirectory = DEEPHAUL_SOURCE_DIR "/content";
    auto runtime = std::make_unique<Runtime>(options);
    setSplashScreenFinished(true);
    runtime->scenes().loadScene("boot");
    ecs::World& world = runtime->world();
    SceneObject* boat = nullptr;
    for (int i = 0; i < 600; ++i) {
      runtime->step();
      boat = runtime->graph().find("Boat");
      if (boat != nullptr && world.has<game::InitializedMarker>(boat->entity())) break;
    }
    if (boat == nullptr || !world.has<game::InitializedMarker>(boat->entity())) {
      state.SkipWithError("the main scene did not come to life");
      setStore(nullptr);
      return;
    }
    float angle = 0.0f;
    const auto step = [&] {
      angle += 0.01f;
      input::InputState s;
      s.axes = {std::cos(angle) * 0.4f, std::sin(angle) * 0.4f};
      input::setCurrent(s);
      runtime->step();
    };
    const auto draw = [&] {
      scene.prepare(runtime->graph());
      scene.draw(runtime->graph(), {}, static_cast<float>(angle));
      renderer.present();
    };
    for (int i = 0; i < 240; ++i) {  // rods cast, catch blocks and labels made, pictures cached
      step();
      draw();
    }
    double redrawn = 0.0;
    for (auto _ : state) {
      step();
      const auto start = std::chrono::steady_clock::now();
      draw();
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      redrawn += static_cast<double>(renderer.stats().redrawnPixels) /
                 std::max(1.0, static_cast<double>(renderer.size().x) * static_cast<double>(renderer.size().y));
    }
    // The share of the window a frame redrew (the frame is compared with the one on the screen).
    state.counters["redrawn"] = redrawn / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["batches"] = static_cast<double>(renderer.stats().batches);
    state.counters["cached"] = static_cast<double>(renderer.stats().cachedTextures);
    state.SetLabel(renderer.driverName());
    runtime.reset();
    setStore(nullptr);
    input::resetCurrent();
  }
  platform::shutdown();
}

}  // namespace

BENCHMARK(hudFrame)->Name("render/hud_frame")->Unit(benchmark::kMillisecond)->UseManualTime();
