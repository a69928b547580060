// A full frame at 1280 x 720: 500 moving visuals, 50 fishing lines, 20 particle emitters and a
// screen covered with widgets, drawn and presented. Needs a display (run under `xvfb-run -a`).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/render/world_renderer.hpp"

namespace {

using namespace dh;

void buildScreen(ui::Canvas& canvas) {
  // A grid of 8 x 5 cards, each a sliced panel with an icon, a title, a rich text and a bar.
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 8; ++col) {
      ui::Widget& card = canvas.root().addChild("Card");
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
      rt.setText("Level " + std::to_string(col) + " <color=#00FF00>+" + std::to_string(row * 10) + "%</color>");
      rt.fontSize = 22.0f;
      ui::Widget& bar = card.addChild("Bar");
      bar.rect.anchoredPosition = {0.0f, -70.0f};
      bar.rect.sizeDelta = {180.0f, 20.0f};
      bar.addSlider().setValue(0.3f + 0.05f * col);
    }
}

void frame500Visuals(benchmark::State& state) {
  std::string why;
  if (!platform::displayAvailable(&why)) {
    state.SkipWithError(("no display (" + why + "); run under xvfb-run -a").c_str());
    return;
  }
  {
    platform::Window window({"bench", 1280, 720, false, false, false});
    render::Renderer renderer(window, {false, "software"});
    render::SpriteLibrary sprites(renderer, DEEPHAUL_SOURCE_DIR "/content/sprites");
    render::WorldRenderer world(renderer, sprites);
    render::UiRenderer uiRenderer(renderer, sprites);
    const glm::vec2 size = glm::vec2(renderer.size());
    ui::Canvas canvas(size, ui::CanvasScaler{true, {1920.0f, 1080.0f}, 0.5f, 1.0f});
    buildScreen(canvas);
    std::vector<std::unique_ptr<render::ParticleEmitter>> emitters;
    for (int i = 0; i < 20; ++i) {
      render::ParticleSettings s;
      s.rate = 30.0f;
      s.maxParticles = 64;
      emitters.push_back(std::make_unique<render::ParticleEmitter>(s, static_cast<std::uint32_t>(i + 1)));
      emitters.back()->playing = true;
      emitters.back()->position = {std::cos(i * 0.7f) * 40.0f, 0.0f, std::sin(i * 0.7f) * 30.0f};
    }
    std::vector<glm::vec2> island;
    for (int i = 0; i < 16; ++i) island.push_back({30.0f + 10.0f * std::cos(i * 0.39f), 20.0f + 8.0f * std::sin(i * 0.39f)});
    const std::vector<int> islandTriangles = render::triangulate(island);
    ui::Camera camera;
    camera.viewportSize = size;
    camera.fieldOfView = 50.0f;
    camera.position = {0.0f, 55.0f, -48.0f};
    camera.rotation = glm::quatLookAtLH(glm::normalize(-camera.position), glm::vec3(0, 1, 0));
    render::WorldFrame frame;
    float t = 0.0f;
    for (auto _ : state) {
      t += 1.0f / 60.0f;
      frame.clear();
      frame.obstacles.push_back({island, islandTriangles});
      frame.rings.push_back({{0, 0, 0}, 14.0f});
      for (int i = 0; i < 500; ++i) {
        const float a = i * 0.37f + t * 0.2f;
        const glm::vec3 p{std::cos(a) * (10.0f + i % 45), 0.0f, std::sin(a * 1.3f) * (8.0f + i % 38)};
        frame.visuals.push_back({p, a, {2.0f, 3.5f}, i % 3 == 0 ? render::Shape::Boat : render::Shape::Fish,
                                 render::Rgba::hex(0xff8a3d + static_cast<std::uint32_t>(i) * 1234u)});
      }
      for (int i = 0; i < 50; ++i)
        frame.lines.push_back({{0, 2, 0}, frame.visuals[static_cast<std::size_t>(i)].position});
      for (auto& e : emitters) {
        e->update(1.0f / 60.0f);
        frame.particles.push_back(e.get());
      }
      renderer.beginFrame(world.sea.deep);
      world.draw(camera, frame, t);
      uiRenderer.draw(canvas);
      renderer.present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  platform::shutdown();
}

}  // namespace

BENCHMARK(frame500Visuals)->Name("render/frame_500_visuals")->Unit(benchmark::kMillisecond)->UseRealTime();
