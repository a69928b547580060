#pragma once
// Draws a scene graph in the window: every active object's Visual, LineRenderer and live
// ParticleEmitter particles through the main camera (see CameraPart), the water (WaterPart), world
// canvases over the world, then the screen canvases by sort order (with the overlay, if any, among
// them at its own order). Reads the parts it draws from the graph's tracked lists (SceneGraph::
// trackParts), keeping its own lists of the active ones that it rebuilds only when parts, activity
// or the hierarchy changed: no frame walks the scene (nothing allocates once warm, except polygons
// seen for the first time).
#include <cstdint>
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
class Material;
class LineRenderer;
class ParticleEmitter;
class CanvasPart;
}  // namespace dh

namespace dh::render {

class CameraPart;
class WaterPart;
class WorldCanvasPart;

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
  struct VisualRef {
    SceneObject* object;
    const Visual* visual;
    const Material* material;
  };
  struct CanvasRef {
    CanvasPart* canvas;
    WorldCanvasPart* world;  // the object's, or null: a screen canvas
  };
  // Brings the lists of active parts up to date with the graph (a rebuild only after a change).
  void follow(SceneGraph& graph);
  void rebuild(SceneGraph& graph);
  void collect();
  void addVisual(SceneObject& object, const Visual& visual, const Material* material);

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
  std::vector<WorldCanvas> worldCanvases_;
  // What the graph lists, and what of it is active, as of the versions below.
  const SceneGraph* following_ = nullptr;
  std::size_t visualList_ = 0, lineList_ = 0, cameraList_ = 0, waterList_ = 0, canvasList_ = 0;
  std::uint64_t partsSeen_ = 0, activitySeen_ = 0, orderSeen_ = 0;
  std::vector<VisualRef> visuals_;
  std::vector<const LineRenderer*> lines_;
  std::vector<const ParticleEmitter*> emitters_;
  std::vector<const CameraPart*> cameras_;  // in hierarchy order
  std::vector<const WaterPart*> waters_;  // in hierarchy order
  std::vector<CanvasRef> canvases_;       // in hierarchy order
  std::uint64_t rebuilds_ = 0;

 public:
  // How many times the lists of active parts were rebuilt (tests: only after a change).
  [[nodiscard]] std::uint64_t rebuilds() const { return rebuilds_; }

 private:
  std::unordered_map<const Visual*, Polygon> polygons_;
  std::int64_t frameNumber_ = 0;
  TextureId particle_ = TextureId::none;
  int overlayOrder_ = 0;
  std::function<void()> overlay_;
};

}  // namespace dh::render
