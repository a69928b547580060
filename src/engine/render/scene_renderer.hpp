#pragma once
// Draws a scene graph in the window: every active object's Visual, LineRenderer and live
// ParticleEmitter particles through the main camera (see CameraPart), the water (WaterPart), world
// canvases over the world, then the screen canvases by sort order (with the overlay, if any, among
// them at its own order). Walks the graph once per frame
// into reused draw lists (nothing allocates once warm, except polygons seen for the first time).
#include <functional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/render/world_renderer.hpp"
#include "engine/ui/camera.hpp"

namespace dh {
class SceneGraph;
class SceneObject;
class Visual;
class Transform;
}  // namespace dh

namespace dh::render {

class SceneRenderer {
 public:
  SceneRenderer(Renderer& renderer, SpriteLibrary& sprites);

  // Lays the screen canvases out at the renderer's size; call before the pointer is routed (input)
  // so that hit tests see this frame's layout. `unchangedSinceDraw`: the caller vouches that
  // nothing touched the graph since the last draw() (the window's loop: nothing runs between a
  // frame's render step and the next frame's input step), so the canvases that draw found are
  // used instead of walking the whole graph again.
  void prepare(SceneGraph& graph, bool unchangedSinceDraw = false);
  // Draws the frame prepared last (world, world canvases, screen canvases); `time` animates the water.
  void draw(SceneGraph& graph, const UiInteraction& looks, float time);
  // Something the window draws itself (the on-screen joystick) as if it were a screen canvas of
  // `sortOrder`: over the canvases of a lower order, under those of the same or a higher one.
  void setOverlay(int sortOrder, std::function<void()> drawOverlay) {
    overlayOrder_ = sortOrder;
    overlay_ = std::move(drawOverlay);
  }

  // Screen canvases, topmost first (for the pointer), as found by the last prepare().
  [[nodiscard]] std::span<ui::Canvas* const> screenCanvases() const { return topmostFirst_; }
  [[nodiscard]] const ui::Camera& camera() const { return camera_; }
  // Whether the scene has a camera (else the view looks down on the origin).
  [[nodiscard]] bool hasCamera() const { return hasCamera_; }
  [[nodiscard]] WorldRenderer& world() { return world_; }
  [[nodiscard]] UiRenderer& ui() { return ui_; }

 private:
  struct Polygon {
    std::vector<glm::vec2> world;
    std::vector<int> triangles;
    glm::mat4 matrix{0.0f};
    std::size_t pointCount = 0;
    std::int64_t seen = 0;
  };
  struct WorldCanvas {
    ui::Canvas* canvas;
    glm::vec3 position;
    float worldHeight;
  };
  void walkForCanvases(SceneGraph& graph, glm::vec2 size);
  void collect(SceneObject& object);
  void addVisual(SceneObject& object, const Visual& visual);

  Renderer& renderer_;
  SpriteLibrary& sprites_;
  WorldRenderer world_;
  UiRenderer ui_;
  WorldFrame frame_;
  ui::Camera camera_;
  bool hasCamera_ = false;
  bool mainTagged_ = false;
  bool hasWater_ = false;
  std::vector<std::pair<int, ui::Canvas*>> screen_;
  std::vector<ui::Canvas*> topmostFirst_;
  std::vector<std::pair<int, ui::Canvas*>> drawnScreens_;  // as the last draw's walk met them
  bool drawnScreensValid_ = false;
  std::vector<WorldCanvas> worldCanvases_;
  std::unordered_map<const Visual*, Polygon> polygons_;
  std::int64_t frameNumber_ = 0;
  TextureId particle_ = TextureId::none;
  int overlayOrder_ = 0;
  std::function<void()> overlay_;
};

}  // namespace dh::render
