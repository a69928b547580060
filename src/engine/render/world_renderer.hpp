#pragma once
// Draws the sea world through the main camera: animated water, shores and obstacles, every visual
// (a shape or a sprite lying on the sea, coloured and turned), two-point lines (fishing lines),
// rings (the fishing radius) and particles. Points go through ui::worldToScreenPoint, the same
// conversion the game uses to place widgets over the world, so both always agree.
//
// The frame is a draw list the caller fills each frame (vectors keep their capacity: clear() and
// refill allocates nothing once warm). World units: x right, z forward, y up; the sea is y = 0.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <span>
#include <vector>

#include "engine/render/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/ui/camera.hpp"

namespace dh::render {

enum class Shape { Boat, Fish, Circle, Box, Diamond, Sprite };

struct VisualDraw {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;             // radians about +y; 0 faces +z (forward), positive turns towards +x
  glm::vec2 size{2.0f, 4.0f};   // width (x) and length (z) in world units
  Shape shape = Shape::Box;
  Rgba color{255, 255, 255, 255};
  TextureId sprite = TextureId::none;  // Shape::Sprite: the picture, its top towards the visual's front
  bool shadow = true;
};

struct LineDraw {
  glm::vec3 a{0.0f};
  glm::vec3 b{0.0f};
  float width = 0.15f;  // world units at the line's ends
  Rgba color{240, 240, 240, 220};
};

struct RingDraw {
  glm::vec3 centre{0.0f};
  float radius = 5.0f;
  float width = 0.3f;
  Rgba color{255, 255, 255, 140};
  Rgba fill{255, 255, 255, 0};  // inside of the ring, usually faint or none
};

// A shore, island or rock outline on the sea (x, z), triangulated once by the caller (triangulate()).
struct ObstacleDraw {
  std::span<const glm::vec2> outline;
  std::span<const int> triangles;
  Rgba color = Rgba::hex(0x8a7f70);
  Rgba rim = Rgba::hex(0xe8dcb8);  // the beach or foam line drawn along the outline
};

struct WorldFrame {
  std::vector<ObstacleDraw> obstacles;
  std::vector<RingDraw> rings;
  std::vector<VisualDraw> visuals;
  std::vector<LineDraw> lines;
  std::vector<const ParticleEmitter*> particles;

  void clear() {
    obstacles.clear();
    rings.clear();
    visuals.clear();
    lines.clear();
    particles.clear();
  }
};

struct SeaStyle {
  Rgba deep = Rgba::hex(0x0e5a8a);
  Rgba shallow = Rgba::hex(0x1f86b8);  // towards the bottom of the screen (near the camera)
  Rgba glint{210, 240, 255, 70};
  float glintSpacing = 9.0f;  // world units between wave glints
};

class WorldRenderer {
 public:
  WorldRenderer(Renderer& renderer, SpriteLibrary& sprites);

  SeaStyle sea;

  // `time` animates the water (seconds); the camera's viewport should be the renderer's size.
  void draw(const ui::Camera& camera, const WorldFrame& frame, float time);

  // Screen pixel (y down) of a world point, and whether it is in front of the camera.
  [[nodiscard]] bool project(glm::vec3 world, glm::vec2& screen, float& depth) const;

 private:
  void drawSea(float time);
  void drawObstacle(const ObstacleDraw& o);
  void drawRing(const RingDraw& r);
  void drawVisual(const VisualDraw& v);
  void drawLine(const LineDraw& l);
  void drawParticles(const ParticleEmitter& e);
  // Pixels per world unit at a depth.
  [[nodiscard]] float pixelsPerUnit(float depth) const;

  Renderer& renderer_;
  SpriteLibrary& sprites_;
  ui::Camera camera_;
  float height_ = 0.0f;
  std::vector<glm::vec2> points_;
  std::vector<std::pair<float, int>> order_;
};

}  // namespace dh::render
