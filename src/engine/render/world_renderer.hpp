#pragma once
// Draws the sea world through the main camera: animated water, every visual (a shape, a sprite or
// a polygon lying on the sea, coloured and turned; rings), two-point lines (fishing lines) and
// particles. Points go through ui::worldToScreenPoint, the same conversion the game uses to place
// widgets over the world, so both always agree.
//
// The software renderer draws triangles slowly and copies pictures quickly, so most of the world
// is copies: each shape is drawn once per (kind, heading, size) into a cached picture that is then
// tinted and copied; the water is a set of cached horizontal strips that scroll with the camera.
//
// The frame is a draw list the caller fills each frame (vectors keep their capacity: clear() and
// refill allocates nothing once warm). World units: x right, z forward, y up; the sea is y = 0.
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/ui/camera.hpp"

namespace dh::render {

enum class Shape { Boat, Fish, Circle, Box, Diamond, Sprite, Polygon, Ring };

struct VisualDraw {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;            // radians about +y; 0 faces +z (forward), positive turns towards +x
  glm::vec2 size{2.0f, 4.0f};  // width (x) and length (z) in world units; a ring's diameter in x
  Shape shape = Shape::Box;
  Rgba color{255, 255, 255, 255};
  TextureId sprite = TextureId::none;  // Shape::Sprite: the picture, its top towards the visual's front
  bool shadow = true;
  int layer = 0;  // lower layers first, then lower orders, then far before near
  int order = 0;
  // Shape::Polygon: corners on the sea (world x, z) and their triangles (triangulate()); `rim` is
  // the beach or foam line along the outline (none when transparent).
  std::span<const glm::vec2> outline;
  std::span<const int> triangles;
  Rgba rim{0, 0, 0, 0};
  // Shape::Ring: the line's width in world units and the faint inside.
  float ringWidth = 0.3f;
  Rgba fill{0, 0, 0, 0};
  // Shape::Ring and Shape::Polygon: foam that runs out from the line and fades, over and over (none
  // when transparent). It moves in `foam.steps` steps a period, so between steps the frame is the
  // one on the screen and costs nothing to show.
  Rgba foamColor{0, 0, 0, 0};
  struct Foam {
    float period = 4.0f;  // seconds from the line to the fade
    float reach = 1.5f;   // world units it runs out
    int steps = 8;        // positions a period
  } foam;
};

struct LineDraw {
  glm::vec3 a{0.0f};
  glm::vec3 b{0.0f};
  float width = 0.15f;             // world units at the line's ends
  Rgba color{240, 240, 240, 255};  // drawn opaque (alpha 0 hides it)
};

// The live particles of one emitter, each drawn as the soft particle picture fading with age.
struct ParticleDraw {
  std::span<const Particle> particles;
  TextureId sprite = TextureId::none;  // none: round dots
};

struct WorldFrame {
  std::vector<VisualDraw> visuals;
  std::vector<LineDraw> lines;
  std::vector<ParticleDraw> particles;

  void clear() {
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

// Where a shore's foam band is in its cycle at `time` (0 at the line .. below 1, faded), in the
// foam's steps; `offset` (a fraction of a period) staggers a second band. Each position starts its
// cycle at its own moment.
[[nodiscard]] float foamPhase(const VisualDraw::Foam& foam, glm::vec3 position, float time, float offset = 0.0f);

class WorldRenderer {
 public:
  WorldRenderer(Renderer& renderer, SpriteLibrary& sprites);

  SeaStyle sea;

  // `time` animates the water (seconds); the camera's viewport should be the renderer's size.
  void draw(const ui::Camera& camera, const WorldFrame& frame, float time);

  // Screen pixel (y down) of a world point, and whether it is in front of the camera.
  [[nodiscard]] bool project(glm::vec3 world, glm::vec2& screen, float& depth) const;
  // Pixels per world unit at a depth.
  [[nodiscard]] float pixelsPerUnit(float depth) const;

 private:
  void drawSea(float time);
  void drawPolygon(const VisualDraw& v);
  void drawRing(const VisualDraw& v);
  void drawLargeRing(const VisualDraw& v, glm::vec2 centre, float line, int inside);
  void drawFoam(const VisualDraw& v, float time);
  void drawShape(const VisualDraw& v);
  void drawSpriteVisual(const VisualDraw& v);
  void drawLine(const LineDraw& l);
  void drawParticles(const ParticleDraw& p);

  Renderer& renderer_;
  SpriteLibrary& sprites_;
  ui::Camera camera_;
  float height_ = 0.0f;
  float cameraYaw_ = 0.0f;
  float time_ = 0.0f;
  std::vector<glm::vec2> points_;
  // The picture each of the sea's strips drew last and the scale it was made at.
  struct SeaStrip {
    std::uint64_t key = 0;
    int texW = 0, texH = 0, repeatX = 1, repeatZ = 1;
    float sx = 1.0f, sz = 1.0f;
  };
  static constexpr int seaStripCount = 24;
  static constexpr int newStripsPerFrame = 4;
  std::array<SeaStrip, seaStripCount> seaStrips_{};
  // A ring wider than this many pixels (half its width or height on the screen) is drawn as a band
  // of triangles instead of a picture.
  static constexpr int largeRingPixels = 160;
  std::vector<glm::vec2> ringPoints_;
  std::vector<Rgba> ringColours_;
  std::vector<int> ringIndices_;
  struct Order {
    int layer;
    int order;
    float depth;
    int index;
  };
  std::vector<Order> order_;
};

}  // namespace dh::render
