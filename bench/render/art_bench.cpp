// The sea's fish drawn as the icon set's pictures against the generated fish shapes: 300 fish of
// six kinds turning and swimming at 1280 x 720 through the scene renderer, the way the sea shows
// them. Arg 0: shapes, arg 1: pictures (from the build's art folder). Needs a display (run under
// `xvfb-run -a`).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_parts.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/visual.hpp"
#include "render/bench_display.hpp"

namespace {

using namespace dh;

// Both args move the same 300 objects along the same paths, so the difference in frame time comes
// from how a fish is drawn.
void frameFish(benchmark::State& state) {
  std::string why;
  if (!bench::ensureDisplay(&why)) {
    state.SkipWithError(("no display (" + why + ")").c_str());
    return;
  }
  const bool pictures = state.range(0) == 1;
  {
    // The window, the renderer and what is built on them belong to this inner block, so they are
    // gone before platform::shutdown is called after it.
    platform::Window window({"bench", 1280, 720, false, false, false});
    render::Renderer renderer(window, {false, "software"});
    render::SpriteLibrary sprites(renderer, std::vector<std::filesystem::path>{
                                                DEEPHAUL_ART_DIR, DEEPHAUL_SOURCE_DIR "/content/sprites"});
    const char* const kinds[] = {"fish_sprat", "fish_minnow", "fish_herring", "fish_bream", "fish_grouper", "fish_shark"};
    // Sprites may also come from the content folder, so finding fish_sprat is not enough: it must
    // lie directly in the art folder, or the run would time other pictures than the ones it is
    // meant for. The first kind stands for all six.
    if (pictures && (sprites.get("fish_sprat") == render::TextureId::none ||
                     sprites.sourceOf("fish_sprat").parent_path() != std::filesystem::path(DEEPHAUL_ART_DIR))) {
      state.SkipWithError("the art folder has no fish (build the art target)");
      return;
    }
    render::SceneRenderer sceneRenderer(renderer, sprites);
    SceneGraph graph;
    SceneObject& cameraObject = graph.create("Camera");
    cameraObject.addPart<render::CameraPart>().fieldOfView = 40.0f;
    cameraObject.transform().setPosition({0.0f, 100.0f, -28.0f});
    cameraObject.transform().lookAt(glm::vec3(0.0f));
    std::vector<Transform*> movers;
    for (int i = 0; i < 300; ++i) {
      SceneObject& o = graph.create("Fish " + std::to_string(i));
      Visual& v = o.addPart<Visual>();
      v.layer = 4;
      if (pictures) {
        v.shape = VisualShape::sprite;
        v.sprite = kinds[i % 6];
        v.size = {3.4f, 3.4f};
      } else {
        v.shape = VisualShape::fish;
        v.size = {1.8f, 3.6f};
        v.color = {0.96f, 0.84f, 0.28f, 1.0f};
      }
      movers.push_back(&o.transform());
    }
    float t = 0.0f;
    for (auto _ : state) {
      // Time moves on by a fixed 1/60 s however long a frame takes, so the nth iteration poses the
      // fish the same way in each run.
      t += 1.0f / 60.0f;
      for (std::size_t i = 0; i < movers.size(); ++i) {
        // The index spreads the fish out: fish 100 swings 8 + 20 = 28 to either side in x and 6 +
        // 10 = 16 in z. The factor 1.3 keeps x and z out of step, so the paths are not plain
        // ellipses.
        const float a = static_cast<float>(i) * 0.37f + t * 0.2f;
        movers[i]->setPosition({std::cos(a) * (8.0f + static_cast<float>(i % 40)), 0.0f,
                                std::sin(a * 1.3f) * (6.0f + static_cast<float>(i % 30))});
        movers[i]->setForward({std::sin(a), 0.0f, std::cos(a)});
      }
      sceneRenderer.prepare(graph);
      sceneRenderer.draw(graph, {}, t);
      renderer.present();
    }
    // A rate counter divides the frames by the elapsed time, which UseRealTime makes wall time.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  platform::shutdown();
}

}  // namespace

BENCHMARK(frameFish)->Name("render/frame_300_fish")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
