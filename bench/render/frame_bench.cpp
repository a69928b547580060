// A full frame at 1280 x 720 through the scene renderer: 500 moving visuals, 50 fishing lines, 20
// particle emitters and a screen covered with widgets, drawn and presented. Needs a display (run under
// `xvfb-run -a`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/window.hpp"
#include "render/bench_display.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_parts.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/scene/line_renderer.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/visual.hpp"
#include "engine/scene/widget_part.hpp"

namespace {

using namespace dh;

// Gives each of the 40 cards its own title and description, so no two show the same text: row 1,
// column 5 is "Item 13" with "Level 5 +10%". The bars differ by column, from 0.3 to 0.65.
void buildScreen(ui::Canvas& canvas) {
  // A grid of 8 x 5 cards, each a sliced panel with an icon, a title, a rich text and a bar.
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 8; ++col) {
      ui::Widget& card = canvas.root().addChild("Card");
      // Anchors and pivot in the top left corner make the offsets below run right and, with
      // negative y, down. The last card ends at 20 + 7 * 236 + 220 = 1892 across and 20 + 4 * 210
      // + 196 = 1056 down, inside the 1920 x 1080 the canvas is laid out for.
      card.rect.anchorMin = card.rect.anchorMax = card.rect.pivot = {0.0f, 1.0f};
      card.rect.anchoredPosition = {20.0f + col * 236.0f, -20.0f - row * 210.0f};
      card.rect.sizeDelta = {220.0f, 196.0f};
      ui::Image& bg = card.addImage();
      bg.sprite = "panel";
      bg.type = ui::ImageType::Sliced;
      bg.color = {0.1f, 0.2f, 0.3f, 0.6f};
      ui::Widget& icon = card.addChild("Icon");
      icon.rect.anchoredPosition = {-60.0f, 40.0f};
      icon.rect.sizeDelta = {56.0f, 56.0f};
      icon.addImage().sprite = "currency_Money";
      ui::Widget& title = card.addChild("Title");
      title.rect.anchoredPosition = {30.0f, 40.0f};
      title.rect.sizeDelta = {130.0f, 40.0f};
      ui::Text& t = title.addText();
      t.text = "Item " + std::to_string(row * 8 + col);
      t.fontSize = 26.0f;
      t.bold = true;
      ui::Widget& desc = card.addChild("Desc");
      desc.rect.anchoredPosition = {0.0f, -20.0f};
      desc.rect.sizeDelta = {200.0f, 60.0f};
      ui::RichText& rt = desc.addRichText();
      rt.setText("Level " + std::to_string(col) + " <color=#00FF00>+" + std::to_string(row * 10) +
                 "%</color>");
      rt.fontSize = 22.0f;
      ui::Widget& bar = card.addChild("Bar");
      bar.rect.anchoredPosition = {0.0f, -70.0f};
      bar.rect.sizeDelta = {180.0f, 20.0f};
      bar.addSlider().setValue(0.3f + 0.05f * col);
    }
}

void frame500Visuals(benchmark::State& state) {
  std::string why;
  if (!bench::ensureDisplay(&why)) {
    state.SkipWithError(("no display (" + why + ")").c_str());
    return;
  }
  {
    // These objects live in an inner block so that they are destroyed, in reverse order, before
    // platform::shutdown runs below.
    platform::Window window({"bench", 1280, 720, false, false, false});
    render::Renderer renderer(window, {false, "software"});
    render::SpriteLibrary sprites(renderer, DEEPHAUL_SOURCE_DIR "/content/sprites");
    render::SceneRenderer sceneRenderer(renderer, sprites);
    SceneGraph graph;

    SceneObject& cameraObject = graph.create("Camera");
    cameraObject.addPart<render::CameraPart>();
    cameraObject.transform().setPosition({0.0f, 55.0f, -48.0f});
    cameraObject.transform().lookAt(glm::vec3(0.0f));

    SceneObject& island = graph.create("Island");
    Visual& islandVisual = island.addPart<Visual>();
    islandVisual.shape = VisualShape::polygon;
    islandVisual.color = {0.37f, 0.62f, 0.29f, 1.0f};
    // Sixteen steps of 0.39 rad add up to 6.24, just short of a full turn, so the points go once
    // round an ellipse centred on (30, 20) without repeating the first.
    for (int i = 0; i < 16; ++i)
      islandVisual.points.push_back(
          {30.0f + 10.0f * std::cos(i * 0.39f), 20.0f + 8.0f * std::sin(i * 0.39f)});
    SceneObject& ring = graph.create("Ring");
    Visual& ringVisual = ring.addPart<Visual>();
    ringVisual.shape = VisualShape::ring;
    ringVisual.size = {28.0f, 28.0f};

    std::vector<Transform*> movers;
    for (int i = 0; i < 500; ++i) {
      SceneObject& o = graph.create("Visual " + std::to_string(i));
      Visual& v = o.addPart<Visual>();
      v.shape = i % 3 == 0 ? VisualShape::boat : VisualShape::fish;
      v.size = {2.0f, 3.5f};
      // Stepping a packed colour by 1234 gives 500 different ones. Only the low 24 bits are used:
      // at i = 25 the sum passes 0xffffff and becomes 0x10002bf, so red falls from 255 to 0, with
      // green 2 and blue 191.
      const std::uint32_t c = 0xff8a3du + static_cast<std::uint32_t>(i) * 1234u;
      v.color = {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1.0f};
      movers.push_back(&o.transform());
    }
    std::vector<LineRenderer*> lines;
    for (int i = 0; i < 50; ++i)
      lines.push_back(&graph.create("Line " + std::to_string(i)).addPart<LineRenderer>());
    for (int i = 0; i < 20; ++i) {
      SceneObject& o = graph.create("Emitter " + std::to_string(i));
      o.transform().setPosition({std::cos(i * 0.7f) * 40.0f, 0.0f, std::sin(i * 0.7f) * 30.0f});
      ParticleEmitter& e = o.addPart<ParticleEmitter>();
      e.looping = true;
      e.rateOverTime = 30.0f;
      // At 64 particles each, the 20 emitters hold 1,280 at the most.
      e.maxParticles = 64;
      e.startSize = 1.2f;
      e.startSpeed = 4.0f;
      e.gravity = 6.0f;
      e.play();
    }
    SceneObject& screen = graph.create("Screen");
    CanvasPart& canvasPart = screen.addPart<CanvasPart>();
    // The 1280 x 720 window has the same 16:9 shape as this resolution, so width and height ask
    // for the same scale, 2/3, and the match value between them makes no difference.
    canvasPart.referenceResolution = {1920.0f, 1080.0f};
    canvasPart.matchWidthOrHeight = 0.5f;
    buildScreen(canvasPart.canvas());

    float t = 0.0f;
    double made = 0.0;  // cached pictures made per frame: near 0 once warm, else the cache churns
    for (auto _ : state) {
      t += 1.0f / 60.0f;
      for (std::size_t i = 0; i < movers.size(); ++i) {
        const float a = static_cast<float>(i) * 0.37f + t * 0.2f;
        const glm::vec3 p{std::cos(a) * (10.0f + static_cast<float>(i % 45)), 0.0f,
                          std::sin(a * 1.3f) * (8.0f + static_cast<float>(i % 38))};
        movers[i]->setPosition(p);
        movers[i]->setForward({std::sin(a), 0.0f, std::cos(a)});
      }
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // Line i runs from a fixed point above the origin to mover i, so there must be at least as
        // many movers as lines (500 and 50 here). The ends are set after the movers have their new
        // places, or they would trail by a frame.
        lines[i]->points[0] = {0.0f, 2.0f, 0.0f};
        lines[i]->points[1] = movers[i]->position();
      }
      graph.simulateParts(1.0f / 60.0f);
      sceneRenderer.prepare(graph);
      sceneRenderer.draw(graph, {}, t);
      // Nothing is drawn before the timed loop, so the pictures made while the cache warms up
      // count too: 60 made at the start of a run of 600 frames show as 0.1.
      made += static_cast<double>(renderer.stats().cacheMade);
      renderer.present();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Batches and cached textures are read once, after the loop, so they are not averages over the
    // run as the made counter is.
    state.counters["batches"] = static_cast<double>(renderer.stats().batches);
    state.counters["made"] = made / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["cached"] = static_cast<double>(renderer.stats().cachedTextures);
  }
  platform::shutdown();
}

}  // namespace

BENCHMARK(frame500Visuals)->Name("render/frame_500_visuals")->Unit(benchmark::kMillisecond)->UseRealTime();
