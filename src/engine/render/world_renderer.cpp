#include "engine/render/world_renderer.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dh::render {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

struct Outline {
  std::array<glm::vec2, 24> points{};
  int count = 0;
};

// Shapes in the visual's own units: x across (-0.5 .. 0.5 of the width), y along (0.5 = the front).
Outline makeOutline(Shape shape) {
  Outline o;
  auto add = [&o](float x, float y) { o.points[static_cast<std::size_t>(o.count++)] = {x, y}; };
  switch (shape) {
    case Shape::Boat:
      add(0.0f, 0.5f);
      add(0.30f, 0.28f);
      add(0.48f, -0.05f);
      add(0.46f, -0.42f);
      add(0.36f, -0.5f);
      add(-0.36f, -0.5f);
      add(-0.46f, -0.42f);
      add(-0.48f, -0.05f);
      add(-0.30f, 0.28f);
      break;
    case Shape::Fish:
      for (int i = 0; i < 10; ++i) {
        const float a = 2.0f * pi * static_cast<float>(i) / 10.0f;
        add(0.32f * std::sin(a), 0.15f + 0.35f * std::cos(a));
      }
      break;
    case Shape::Circle:
      for (int i = 0; i < 14; ++i) {
        const float a = 2.0f * pi * static_cast<float>(i) / 14.0f;
        add(0.5f * std::sin(a), 0.5f * std::cos(a));
      }
      break;
    case Shape::Diamond:
      add(0.0f, 0.5f);
      add(0.5f, 0.0f);
      add(0.0f, -0.5f);
      add(-0.5f, 0.0f);
      break;
    case Shape::Box:
    case Shape::Sprite:
      add(-0.5f, 0.5f);
      add(0.5f, 0.5f);
      add(0.5f, -0.5f);
      add(-0.5f, -0.5f);
      break;
  }
  return o;
}

const Outline& outlineOf(Shape shape) {
  static const std::array<Outline, 6> outlines = {makeOutline(Shape::Boat), makeOutline(Shape::Fish),
                                                  makeOutline(Shape::Circle), makeOutline(Shape::Box),
                                                  makeOutline(Shape::Diamond), makeOutline(Shape::Sprite)};
  return outlines[static_cast<std::size_t>(shape)];
}

std::uint32_t hash2(int x, int z) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

}  // namespace

WorldRenderer::WorldRenderer(Renderer& renderer, SpriteLibrary& sprites) : renderer_(renderer), sprites_(sprites) {
  points_.reserve(256);
  order_.reserve(1024);
}

bool WorldRenderer::project(glm::vec3 world, glm::vec2& screen, float& depth) const {
  const ui::ScreenPoint p = ui::worldToScreenPoint(camera_, world);
  screen = {p.position.x, height_ - p.position.y};
  depth = p.depth;
  return p.inFront() && p.depth >= camera_.nearClipPlane;
}

float WorldRenderer::pixelsPerUnit(float depth) const {
  const float halfFov = std::tan(camera_.fieldOfView * pi / 360.0f);
  return camera_.viewportSize.y * 0.5f / (halfFov * std::max(depth, 1e-3f));
}

void WorldRenderer::draw(const ui::Camera& camera, const WorldFrame& frame, float time) {
  camera_ = camera;
  height_ = camera.viewportSize.y;
  drawSea(time);
  for (const ObstacleDraw& o : frame.obstacles) drawObstacle(o);
  for (const RingDraw& r : frame.rings) drawRing(r);
  // Far visuals first, so that nearer ones cover them.
  order_.clear();
  const glm::vec3 forward = camera.rotation * glm::vec3(0, 0, 1);
  for (std::size_t i = 0; i < frame.visuals.size(); ++i)
    order_.emplace_back(glm::dot(frame.visuals[i].position - camera.position, forward), static_cast<int>(i));
  std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, i] : order_) drawVisual(frame.visuals[static_cast<std::size_t>(i)]);
  for (const LineDraw& l : frame.lines) drawLine(l);
  for (const ParticleEmitter* e : frame.particles)
    if (e != nullptr) drawParticles(*e);
}

void WorldRenderer::drawSea(float time) {
  const glm::vec2 size = camera_.viewportSize;
  // Bands from the deep colour at the top to the shallow one at the bottom: opaque fills are the
  // cheapest thing a software renderer can do with a full screen.
  constexpr int bands = 24;
  for (int i = 0; i < bands; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(bands - 1);
    const float y0 = std::floor(size.y * static_cast<float>(i) / bands);
    const float y1 = std::floor(size.y * static_cast<float>(i + 1) / bands);
    renderer_.fillRectOpaque({0.0f, y0, size.x, y1 - y0}, sea.deep.mix(sea.shallow, t));
  }
  // The part of the sea in view: where the screen corners' rays meet y = 0.
  glm::vec2 lo{1e9f}, hi{-1e9f};
  const glm::vec2 corners[4] = {{0, 0}, {size.x, 0}, {0, size.y}, {size.x, size.y}};
  for (glm::vec2 c : corners) {
    const ui::Ray ray = ui::screenPointToRay(camera_, c);
    float t = 400.0f;
    if (ray.direction.y < -1e-4f) t = std::min(-ray.origin.y / ray.direction.y, 400.0f);
    const glm::vec3 p = ray.at(t);
    lo = glm::min(lo, glm::vec2(p.x, p.z));
    hi = glm::max(hi, glm::vec2(p.x, p.z));
  }
  float spacing = std::max(sea.glintSpacing, 0.5f);
  while ((hi.x - lo.x) / spacing * (hi.y - lo.y) / spacing > 700.0f) spacing *= 1.25f;
  const int x0 = static_cast<int>(std::floor(lo.x / spacing));
  const int x1 = static_cast<int>(std::ceil(hi.x / spacing));
  const int z0 = static_cast<int>(std::floor(lo.y / spacing));
  const int z1 = static_cast<int>(std::ceil(hi.y / spacing));
  for (int iz = z0; iz <= z1; ++iz)
    for (int ix = x0; ix <= x1; ++ix) {
      const std::uint32_t h = hash2(ix, iz);
      const float phase = static_cast<float>(h & 1023u) / 1023.0f * 2.0f * pi;
      const float speed = 0.6f + static_cast<float>((h >> 10) & 255u) / 255.0f * 0.8f;
      const float s = std::sin(time * speed + phase);
      if (s <= 0.15f) continue;
      const float ox = static_cast<float>((h >> 18) & 63u) / 63.0f;
      const float oz = static_cast<float>((h >> 24) & 63u) / 63.0f;
      const glm::vec3 centre{(static_cast<float>(ix) + ox) * spacing + std::sin(time * 0.3f + phase) * 0.6f, 0.0f,
                             (static_cast<float>(iz) + oz) * spacing};
      glm::vec2 p;
      float depth;
      if (!project(centre, p, depth)) continue;
      if (p.x < -20 || p.y < -20 || p.x > size.x + 20 || p.y > size.y + 20) continue;
      const float ppu = pixelsPerUnit(depth);
      const float half = (0.5f + 0.6f * s) * spacing * 0.12f * ppu;
      const Rgba c = sea.glint.withAlpha((s - 0.15f) / 0.85f);
      const float thick = std::max(1.0f, 0.12f * ppu);
      // Axis-aligned rectangles take the renderer's fast path; glints are flat dashes anyway.
      renderer_.fillRect({std::round(p.x - half), std::round(p.y - thick * 0.5f), std::round(2.0f * half), std::ceil(thick)}, c);
    }
}

void WorldRenderer::drawObstacle(const ObstacleDraw& o) {
  points_.clear();
  float depthSum = 0.0f;
  for (glm::vec2 q : o.outline) {
    glm::vec2 p;
    float depth;
    if (!project({q.x, 0.0f, q.y}, p, depth)) return;
    depthSum += depth;
    points_.push_back(p);
  }
  if (points_.size() < 3) return;
  const float ppu = pixelsPerUnit(depthSum / static_cast<float>(points_.size()));
  renderer_.drawPolyline(points_, true, std::max(2.0f, 1.6f * ppu), o.rim.withAlpha(0.55f));
  renderer_.drawPolyline(points_, true, std::max(1.0f, 0.7f * ppu), o.rim);
  renderer_.fillTriangles(points_, o.triangles, o.color);
}

void WorldRenderer::drawRing(const RingDraw& r) {
  points_.clear();
  constexpr int segments = 48;
  float depth = 0.0f;
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * pi * static_cast<float>(i) / segments;
    glm::vec2 p;
    if (!project(r.centre + glm::vec3(std::cos(a) * r.radius, 0.0f, std::sin(a) * r.radius), p, depth)) return;
    points_.push_back(p);
  }
  if (r.fill.a > 0) renderer_.fillConvex(points_, r.fill);
  renderer_.drawPolyline(points_, true, std::max(1.5f, r.width * pixelsPerUnit(depth)), r.color);
}

void WorldRenderer::drawVisual(const VisualDraw& v) {
  const glm::vec3 fwd{std::sin(v.yaw), 0.0f, std::cos(v.yaw)};
  const glm::vec3 right{std::cos(v.yaw), 0.0f, -std::sin(v.yaw)};
  auto place = [&](glm::vec2 local, glm::vec3 offset, glm::vec2& out) {
    float depth;
    return project(v.position + offset + right * (local.x * v.size.x) + fwd * (local.y * v.size.y), out, depth);
  };
  if (v.shape == Shape::Sprite) {
    const glm::vec2 uv[4] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    glm::vec2 corners[4];
    for (int i = 0; i < 4; ++i)
      if (!place(uv[i], {}, corners[i])) return;
    renderer_.drawTextureQuad(v.sprite, corners, v.color);
    return;
  }
  const Outline& o = outlineOf(v.shape);
  const float lift = std::max(v.size.x, v.size.y) * 0.12f;
  // Small on screen: one flat shape, no shadow or shading (nobody sees them, the frame time does).
  float depth = 0.0f;
  glm::vec2 centreOnScreen;
  if (!project(v.position, centreOnScreen, depth)) return;
  const bool detailed = std::max(v.size.x, v.size.y) * pixelsPerUnit(depth) > 28.0f;
  if (!detailed) {
    points_.clear();
    for (int i = 0; i < o.count; i += (o.count > 6 ? 2 : 1)) {
      glm::vec2 p;
      if (!place(o.points[static_cast<std::size_t>(i)], {}, p)) return;
      points_.push_back(p);
    }
    renderer_.fillConvex(points_, v.color);
    return;
  }
  if (v.shadow) {
    points_.clear();
    for (int i = 0; i < o.count; ++i) {
      glm::vec2 p;
      if (!place(o.points[static_cast<std::size_t>(i)], {lift, -v.position.y, -lift}, p)) return;
      points_.push_back(p);
    }
    renderer_.fillConvex(points_, Rgba{4, 20, 40, 70});
  }
  points_.clear();
  for (int i = 0; i < o.count; ++i) {
    glm::vec2 p;
    if (!place(o.points[static_cast<std::size_t>(i)], {}, p)) return;
    points_.push_back(p);
  }
  renderer_.fillConvex(points_, v.color.scaled(0.72f));
  // A lighter top inset: the deck of a boat, the back of a fish.
  const glm::vec2 centre = [&] {
    glm::vec2 c{0.0f};
    for (glm::vec2 p : points_) c += p;
    return c / static_cast<float>(points_.size());
  }();
  for (glm::vec2& p : points_) p = centre + (p - centre) * 0.8f;
  renderer_.fillConvex(points_, v.color);
  if (v.shape == Shape::Fish) {
    glm::vec2 tail[3];
    if (place({0.0f, -0.15f}, {}, tail[0]) && place({0.3f, -0.5f}, {}, tail[1]) && place({-0.3f, -0.5f}, {}, tail[2]))
      renderer_.fillConvex(tail, v.color.scaled(0.85f));
  } else if (v.shape == Shape::Boat) {
    glm::vec2 cabin[4];
    if (place({-0.25f, 0.02f}, {}, cabin[0]) && place({0.25f, 0.02f}, {}, cabin[1]) &&
        place({0.25f, -0.3f}, {}, cabin[2]) && place({-0.25f, -0.3f}, {}, cabin[3]))
      renderer_.fillConvex(cabin, Rgba::hex(0xf2f2ee));
  }
}

void WorldRenderer::drawLine(const LineDraw& l) {
  glm::vec2 a, b;
  float da, db;
  if (!project(l.a, a, da) || !project(l.b, b, db)) return;
  renderer_.drawLine(a, b, std::max(1.0f, l.width * pixelsPerUnit((da + db) * 0.5f)), l.color);
}

void WorldRenderer::drawParticles(const ParticleEmitter& e) {
  const ParticleSettings& s = e.settings;
  const TextureId tex = sprites_.get(s.sprite);
  for (const Particle& p : e.particles()) {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    glm::vec2 c;
    float depth;
    if (!project(p.position, c, depth)) continue;
    const float px = (s.startSize + (s.endSize - s.startSize) * t) * pixelsPerUnit(depth);
    const Rgba colour = s.startColor.mix(s.endColor, t);
    if (tex != TextureId::none) renderer_.drawTexture(tex, {c.x - px * 0.5f, c.y - px * 0.5f, px, px}, colour);
    else renderer_.fillCircle(c, px * 0.5f, colour);
  }
}

}  // namespace dh::render
