#include "engine/render/world_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <vector>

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
      for (int i = 0; i < 12; ++i) {
        const float a = 2.0f * pi * static_cast<float>(i) / 12.0f;
        add(0.32f * std::sin(a), 0.15f + 0.35f * std::cos(a));
      }
      break;
    case Shape::Circle:
    case Shape::Ring:
      for (int i = 0; i < 24; ++i) {
        const float a = 2.0f * pi * static_cast<float>(i) / 24.0f;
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
    case Shape::Polygon:
      add(-0.5f, 0.5f);
      add(0.5f, 0.5f);
      add(0.5f, -0.5f);
      add(-0.5f, -0.5f);
      break;
  }
  return o;
}

const Outline& outlineOf(Shape shape) {
  static const std::array<Outline, 8> outlines = {makeOutline(Shape::Boat),    makeOutline(Shape::Fish),
                                                  makeOutline(Shape::Circle),  makeOutline(Shape::Box),
                                                  makeOutline(Shape::Diamond), makeOutline(Shape::Sprite),
                                                  makeOutline(Shape::Polygon), makeOutline(Shape::Ring)};
  return outlines[static_cast<std::size_t>(shape)];
}

std::uint32_t hash2(int x, int z) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Where a horizontal line crosses a convex polygon: [lo, hi], or false when it misses it.
bool span(std::span<const glm::vec2> poly, float y, float& lo, float& hi) {
  lo = 1e9f;
  hi = -1e9f;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const glm::vec2 a = poly[i], b = poly[j];
    if ((a.y > y) == (b.y > y)) continue;
    const float x = (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return lo <= hi;
}

// Heading and size buckets of a cached shape picture: fine enough that nobody sees the steps, coarse
// enough that a turning, approaching fish reuses pictures.
constexpr int headings = 48;
constexpr float smallShape = 96.0f;  // pixels; smaller opaque shapes are filled, not copied
constexpr float sizeStep = 1.07f;
int sizeBucket(float px) {
  return static_cast<int>(std::lround(std::log(std::max(px, 2.0f)) / std::log(sizeStep)));
}
float bucketSize(int bucket) {
  return std::pow(sizeStep, static_cast<float>(bucket));
}

// Where a point of the shape (its own units) lands, in pixels from the picture's centre.
struct ShapeFrame {
  float width;    // pixels across
  float length;   // pixels along
  float heading;  // radians, relative to the camera's heading
  float squash;   // how much the sea's depth axis shrinks on screen
  [[nodiscard]] glm::vec2 place(glm::vec2 local) const {
    const float c = std::cos(heading), s = std::sin(heading);
    const float gx = local.x * width * c + local.y * length * s;
    const float gz = -local.x * width * s + local.y * length * c;
    return {gx, -gz * squash};
  }
};

// The picture of a shape in grey (tinted when copied): the hull in 72 % grey, a lighter inset (a
// deck, a fish's back) and a fish's tail; the boat's white cabin is a picture of its own.
Image shapeImage(Shape shape, const ShapeFrame& f, bool cabin, glm::ivec2& half) {
  const Outline& o = outlineOf(shape);
  std::array<glm::vec2, 24> body{};
  std::array<glm::vec2, 24> inset{};
  glm::vec2 extent{1.0f};
  glm::vec2 centroid{0.0f};
  for (int i = 0; i < o.count; ++i) centroid += o.points[static_cast<std::size_t>(i)];
  centroid /= static_cast<float>(o.count);
  for (int i = 0; i < o.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    body[k] = f.place(o.points[k]);
    inset[k] = f.place(centroid + (o.points[k] - centroid) * 0.8f);
    extent = glm::max(extent, glm::abs(body[k]));
  }
  std::array<glm::vec2, 4> extra{};
  int extraCount = 0;
  if (shape == Shape::Fish) {
    extra = {f.place({0.0f, -0.15f}), f.place({0.3f, -0.5f}), f.place({-0.3f, -0.5f}), {}};
    extraCount = 3;
  } else if (shape == Shape::Boat) {
    extra = {f.place({-0.25f, 0.02f}), f.place({0.25f, 0.02f}), f.place({0.25f, -0.3f}),
             f.place({-0.25f, -0.3f})};
    extraCount = 4;
  }
  for (int i = 0; i < extraCount; ++i)
    extent = glm::max(extent, glm::abs(extra[static_cast<std::size_t>(i)]));
  half = glm::ivec2(glm::ceil(extent)) + glm::ivec2(2);
  Image img(half.x * 2, half.y * 2);
  const std::span<const glm::vec2> bodySpan(body.data(), static_cast<std::size_t>(o.count));
  const std::span<const glm::vec2> insetSpan(inset.data(), static_cast<std::size_t>(o.count));
  const std::span<const glm::vec2> extraSpan(extra.data(), static_cast<std::size_t>(extraCount));
  // Coverage by 3 x 3 samples a pixel; each sample row crosses each convex part in one span.
  constexpr int n = 3;
  std::vector<float> grey(static_cast<std::size_t>(img.width), 0.0f);
  std::vector<int> covered(static_cast<std::size_t>(img.width), 0);
  for (int y = 0; y < img.height; ++y) {
    std::fill(grey.begin(), grey.end(), 0.0f);
    std::fill(covered.begin(), covered.end(), 0);
    for (int j = 0; j < n; ++j) {
      const float sy = static_cast<float>(y - half.y) + (static_cast<float>(j) + 0.5f) / n;
      float bl, bh, il, ih, el, eh;
      const bool inBody = !cabin && span(bodySpan, sy, bl, bh);
      const bool inInset = !cabin && span(insetSpan, sy, il, ih);
      const bool inExtra = extraCount > 0 && span(extraSpan, sy, el, eh);
      if (!inBody && !inExtra) continue;
      for (int x = 0; x < img.width; ++x)
        for (int i = 0; i < n; ++i) {
          const float sx = static_cast<float>(x - half.x) + (static_cast<float>(i) + 0.5f) / n;
          const bool e = inExtra && sx >= el && sx <= eh;
          float g;
          if (cabin) {
            if (!e) continue;
            g = 0.95f;
          } else if (shape == Shape::Fish && e) {
            g = 0.85f;
          } else if (inInset && sx >= il && sx <= ih) {
            g = 1.0f;
          } else if (inBody && sx >= bl && sx <= bh) {
            g = 0.72f;
          } else {
            continue;
          }
          grey[static_cast<std::size_t>(x)] += g;
          ++covered[static_cast<std::size_t>(x)];
        }
    }
    for (int x = 0; x < img.width; ++x) {
      const int c = covered[static_cast<std::size_t>(x)];
      if (c == 0) continue;
      const auto g = static_cast<std::uint8_t>(
          grey[static_cast<std::size_t>(x)] / static_cast<float>(c) * 255.0f + 0.5f);
      img.set(x, y, {g, g, g, static_cast<std::uint8_t>(c * 255 / (n * n))});
    }
  }
  return img;
}

}  // namespace

WorldRenderer::WorldRenderer(Renderer& renderer, SpriteLibrary& sprites)
    : renderer_(renderer), sprites_(sprites) {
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
  const glm::vec3 forward = camera.rotation * glm::vec3(0, 0, 1);
  cameraYaw_ = std::atan2(forward.x, forward.z);
  time_ = time;
  drawSea(time);
  order_.clear();
  for (std::size_t i = 0; i < frame.visuals.size(); ++i) {
    const VisualDraw& v = frame.visuals[i];
    order_.push_back(
        {v.layer, v.order, glm::dot(v.position - camera.position, forward), static_cast<int>(i)});
  }
  // Layers, then orders, then far visuals first so that nearer ones cover them.
  std::sort(order_.begin(), order_.end(), [](const Order& a, const Order& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.depth > b.depth;
  });
  for (const Order& o : order_) {
    const VisualDraw& v = frame.visuals[static_cast<std::size_t>(o.index)];
    switch (v.shape) {
      case Shape::Polygon:
        drawFoam(v, time_);
        drawPolygon(v);
        break;
      case Shape::Ring:
        drawFoam(v, time_);
        drawRing(v);
        break;
      case Shape::Sprite:
        drawSpriteVisual(v);
        break;
      default:
        drawShape(v);
        break;
    }
  }
  for (const LineDraw& l : frame.lines) drawLine(l);
  for (const ParticleDraw& p : frame.particles) drawParticles(p);
}

void WorldRenderer::drawSea(float time) {
  const glm::vec2 size = camera_.viewportSize;
  const int width = static_cast<int>(size.x);
  // Horizontal strips, each a cached opaque picture of the water at that strip's distance (its
  // colour between deep and shallow, wave glints at its scale) that is wider and taller than the
  // strip by one repeat of the glint pattern, so scrolling is a choice of where to copy from.
  constexpr int strips = seaStripCount;
  int made = 0;
  const glm::vec3 camForward = camera_.rotation * glm::vec3(0, 0, 1);
  glm::vec3 groundForward{camForward.x, 0.0f, camForward.z};
  groundForward = glm::length(groundForward) > 1e-4f ? glm::normalize(groundForward) : glm::vec3(0, 0, 1);
  const glm::vec3 groundRight{groundForward.z, 0.0f, -groundForward.x};
  const float tile = std::max(sea.glintSpacing, 0.5f) * 4.0f;  // world units of one repeat
  for (int i = 0; i < strips; ++i) {
    const int y0 = static_cast<int>(std::floor(size.y * static_cast<float>(i) / strips));
    const int y1 = static_cast<int>(std::floor(size.y * static_cast<float>(i + 1) / strips));
    if (y1 <= y0) continue;
    const Rgba colour = sea.deep.mix(sea.shallow, static_cast<float>(i) / static_cast<float>(strips - 1));
    const float yc = 0.5f * static_cast<float>(y0 + y1);
    const ui::Ray ray = ui::screenPointToRay(camera_, {size.x * 0.5f, size.y - yc});
    if (ray.direction.y > -1e-3f) {
      renderer_.fillRectOpaque({0.0f, float(y0), size.x, float(y1 - y0)}, colour);
      continue;
    }
    const glm::vec3 hit = ray.at(-ray.origin.y / ray.direction.y);
    float depth = 0.0f;
    glm::vec2 p0, p1;
    (void)project(hit, p0, depth);
    const float ppu = pixelsPerUnit(depth);
    float d1 = 0.0f;
    (void)project(hit + groundForward, p1, d1);
    const float ppz = std::max(0.5f, std::abs(p1.y - p0.y));  // pixels per unit of depth on screen
    // Quantised so that a steady camera reuses the same strips.
    const int qx = std::max(1, static_cast<int>(std::lround(ppu * 8.0f)));
    const int qz = std::max(1, static_cast<int>(std::lround(ppz * 8.0f)));
    const float sx = static_cast<float>(qx) / 8.0f, sz = static_cast<float>(qz) / 8.0f;
    // The repeat is capped in pixels: near the camera a shorter period is not noticed, and each
    // strip's picture stays small (24 strips of the screen's width).
    const int repeatX = std::clamp(static_cast<int>(std::lround(tile * sx)), 1, 256);
    const int repeatZ = std::clamp(static_cast<int>(std::lround(tile * sz)), 1, 128);
    const int texW = width + repeatX, texH = (y1 - y0) + repeatZ;
    const std::uint64_t key =
        keyOf({5, static_cast<std::uint64_t>(texW), static_cast<std::uint64_t>(texH),
               static_cast<std::uint64_t>(qx), static_cast<std::uint64_t>(qz),
               static_cast<std::uint64_t>(repeatX), static_cast<std::uint64_t>(repeatZ),
               static_cast<std::uint64_t>(colour.r) << 16 | static_cast<std::uint64_t>(colour.g) << 8 |
                   colour.b,
               static_cast<std::uint64_t>(sea.glint.r) << 24 | static_cast<std::uint64_t>(sea.glint.g) << 16 |
                   static_cast<std::uint64_t>(sea.glint.b) << 8 | sea.glint.a,
               static_cast<std::uint64_t>(tile * 100.0f)});
    // While the camera climbs or dives every strip changes scale every frame: a few are made anew
    // per frame and the others keep the picture they drew last (its own scale) until their turn,
    // so a moving camera costs a few strips a frame instead of the whole sea.
    SeaStrip drawn{key, texW, texH, repeatX, repeatZ, sx, sz};
    SeaStrip& last = seaStrips_[static_cast<std::size_t>(i)];
    TextureId strip = renderer_.lookup(key);
    if (strip == TextureId::none && made >= newStripsPerFrame && last.key != 0 && last.texW - last.repeatX == width &&
        last.texH - last.repeatZ == y1 - y0) {
      strip = renderer_.lookup(last.key);
      if (strip != TextureId::none) drawn = last;
    }
    if (strip == TextureId::none) {
      ++made;
      strip = renderer_.cached(key, [&] {
          Image img(texW, texH, colour);
          // Glints of one repeat, copied over the whole picture.
          for (int g = 0; g < 16; ++g) {
            const std::uint32_t h = hash2(g, 17);
            const float gx = static_cast<float>(h & 1023u) / 1024.0f * static_cast<float>(repeatX);
            const float gz = static_cast<float>((h >> 10) & 1023u) / 1024.0f * static_cast<float>(repeatZ);
            const float len =
                (0.35f + static_cast<float>((h >> 20) & 255u) / 255.0f * 0.6f) * sea.glintSpacing * 0.25f;
            const float strength = 0.45f + static_cast<float>((h >> 28) & 15u) / 15.0f * 0.55f;
            const int halfLen = std::max(1, static_cast<int>(len * sx * 0.5f));
            const int thick = std::max(1, static_cast<int>(std::lround(0.1f * sx)));
            const Rgba gc = sea.glint.withAlpha(strength);
            for (int oz = -repeatZ; oz < texH + repeatZ; oz += repeatZ)
              for (int ox = -repeatX; ox < texW + repeatX; ox += repeatX) {
                const int cx = static_cast<int>(gx) + ox, cz = static_cast<int>(gz) + oz;
                for (int y = cz; y < cz + thick; ++y) {
                  if (y < 0 || y >= texH) continue;
                  for (int x = cx - halfLen; x <= cx + halfLen; ++x) {
                    if (x < 0 || x >= texW) continue;
                    // Dashes thin out towards their ends, as light on a wave does.
                    const float edge =
                        1.0f - std::abs(static_cast<float>(x - cx)) / static_cast<float>(halfLen + 1);
                    img.set(x, y, img.at(x, y).mix({gc.r, gc.g, gc.b, 255}, gc.a / 255.0f * edge));
                  }
                }
              }
          }
          return img;
        });
    }
    last = drawn;
    // The sea under the strip's centre decides where in the pattern the strip starts; the pattern
    // drifts slowly as if the swell moved it.
    const float u = glm::dot(hit, groundRight) + time * 0.35f;
    const float v = glm::dot(hit, groundForward);
    auto wrap = [](float value, int period) {
      float m = std::fmod(value, static_cast<float>(period));
      return m < 0.0f ? m + static_cast<float>(period) : m;
    };
    const float srcX = std::floor(wrap(u * drawn.sx - size.x * 0.5f, drawn.repeatX));
    const float srcY = std::floor(wrap(-v * drawn.sz - (yc - static_cast<float>(y0)), drawn.repeatZ));
    const float fw = static_cast<float>(drawn.texW), fh = static_cast<float>(drawn.texH);
    renderer_.drawTexturePart(strip, {0.0f, float(y0), size.x, float(y1 - y0)},
                              {srcX / fw, srcY / fh, size.x / fw, static_cast<float>(y1 - y0) / fh},
                              {255, 255, 255, 255});
  }
}

void WorldRenderer::drawPolygon(const VisualDraw& v) {
  points_.clear();
  float depthSum = 0.0f;
  for (glm::vec2 q : v.outline) {
    glm::vec2 p;
    float depth;
    if (!project({q.x, v.position.y, q.y}, p, depth)) return;
    depthSum += depth;
    points_.push_back(p);
  }
  if (points_.size() < 3) return;
  const float ppu = pixelsPerUnit(depthSum / static_cast<float>(points_.size()));
  if (v.rim.a > 0) {
    renderer_.drawPolyline(points_, true, std::max(2.0f, 0.5f * ppu), v.rim.withAlpha(0.5f));
    renderer_.drawPolyline(points_, true, std::max(1.0f, 0.22f * ppu), v.rim);
  }
  renderer_.fillTriangles(points_, v.triangles, v.color);
}

float foamPhase(const VisualDraw::Foam& foam, glm::vec3 position, float time, float offset) {
  const int steps = std::clamp(foam.steps, 1, 64);
  const float period = std::max(foam.period, 0.1f);
  // Each shore starts its cycle at its own moment, so that the rocks do not pulse together.
  const float start = static_cast<float>(hash2(static_cast<int>(std::floor(position.x)),
                                               static_cast<int>(std::floor(position.z))) %
                                         1024u) /
                      1024.0f;
  const float t = time / period + start + offset;
  const float step =
      std::min(std::floor((t - std::floor(t)) * static_cast<float>(steps)), static_cast<float>(steps - 1));
  return step / static_cast<float>(steps);
}

void WorldRenderer::drawFoam(const VisualDraw& v, float time) {
  if (v.foamColor.a == 0 || v.foam.reach <= 0.0f) return;
  // Two bands half a period apart: one leaves the shore while the other fades.
  for (const float offset : {0.0f, 0.5f}) {
    const float phase = foamPhase(v.foam, v.position, time, offset);
    const Rgba colour = v.foamColor.withAlpha(1.0f - phase);
    if (colour.a < 8) continue;
    const float out = v.foam.reach * (0.15f + 0.85f * phase);
    if (v.shape == Shape::Ring) {
      VisualDraw band = v;
      band.size.x = v.size.x + 2.0f * out;
      band.color = colour;
      band.fill = {0, 0, 0, 0};
      drawRing(band);
      continue;
    }
    if (v.outline.size() < 3) return;
    // The outline pushed out from its centre by `out` (the shores are round enough for that).
    glm::vec2 centre{0.0f};
    for (glm::vec2 q : v.outline) centre += q;
    centre /= static_cast<float>(v.outline.size());
    points_.clear();
    float depthSum = 0.0f;
    for (glm::vec2 q : v.outline) {
      const glm::vec2 d = q - centre;
      const float length = glm::length(d);
      const glm::vec2 at = length > 1e-4f ? q + d / length * out : q;
      glm::vec2 p;
      float depth;
      if (!project({at.x, v.position.y, at.y}, p, depth)) return;
      depthSum += depth;
      points_.push_back(p);
    }
    const float ppu = pixelsPerUnit(depthSum / static_cast<float>(points_.size()));
    // A line an edge rather than one polyline: when the foam steps, only the band along the shore is
    // drawn again, not the whole box round the isle.
    const float width = std::max(1.0f, 0.25f * ppu);
    for (std::size_t i = 0, j = points_.size() - 1; i < points_.size(); j = i++)
      renderer_.drawLine(points_[j], points_[i], width, colour);
  }
}

void WorldRenderer::drawRing(const VisualDraw& v) {
  // The ring lies on the sea, so on screen it is (nearly) an ellipse: one cached picture of the
  // line and its faint inside, tinted, instead of large blended triangles.
  const float radius = v.size.x * 0.5f;
  glm::vec2 l, r, n, f;
  float dl, dr, dn, df;
  if (!project(v.position - glm::vec3(radius, 0, 0), l, dl) ||
      !project(v.position + glm::vec3(radius, 0, 0), r, dr) ||
      !project(v.position - glm::vec3(0, 0, radius), n, dn) ||
      !project(v.position + glm::vec3(0, 0, radius), f, df))
    return;
  const glm::vec2 lo = glm::min(glm::min(l, r), glm::min(n, f)),
                  hi = glm::max(glm::max(l, r), glm::max(n, f));
  const int rx = static_cast<int>(std::lround((hi.x - lo.x) * 0.5f)),
            ry = static_cast<int>(std::lround((hi.y - lo.y) * 0.5f));
  if (rx < 1 || ry < 1 || rx > 2048 || ry > 2048) return;
  glm::vec2 c;
  float depth;
  if (!project(v.position, c, depth)) return;
  const int line = std::max(2, static_cast<int>(std::lround(v.ringWidth * pixelsPerUnit(depth))));
  const int inside = v.color.a > 0 ? std::clamp(v.fill.a * 255 / v.color.a, 0, 255) : 0;
  // A large ring (a barrier around a lagoon) would be a picture of millions of pixels, mostly off
  // the screen, made again at every size the camera passes through: it is drawn as a band instead.
  if (std::max(rx, ry) > largeRingPixels) return drawLargeRing(v, c, static_cast<float>(line), inside);
  const TextureId id = renderer_.cached(
      keyOf({7, static_cast<std::uint64_t>(rx), static_cast<std::uint64_t>(ry),
             static_cast<std::uint64_t>(line), static_cast<std::uint64_t>(inside)}),
      [&] {
        const int m = line + 2;  // room for the line's outer half
        Image img(2 * (rx + m), 2 * (ry + m));
        const float fx = static_cast<float>(rx), fy = static_cast<float>(ry), lw = static_cast<float>(line);
        for (int y = 0; y < img.height; ++y)
          for (int x = 0; x < img.width; ++x) {
            const float fm = static_cast<float>(m);
            const glm::vec2 p{(static_cast<float>(x) + 0.5f - fx - fm) / fx,
                              (static_cast<float>(y) + 0.5f - fy - fm) / fy};
            // Distance to the ellipse in pixels, roughly: the radial error scaled by the local radius.
            const float k = glm::length(p);
            const float px = (k - 1.0f) * glm::length(glm::vec2(p.x * fx, p.y * fy)) / std::max(k, 1e-4f);
            const float ringA = std::clamp(lw * 0.5f + 0.5f - std::abs(px), 0.0f, 1.0f);
            const float fillA = px < 0.0f ? static_cast<float>(inside) / 255.0f : 0.0f;
            const float a = std::max(ringA, fillA);
            img.set(x, y, {255, 255, 255, static_cast<std::uint8_t>(a * 255.0f + 0.5f)});
          }
        return img;
      });
  const glm::ivec2 size = renderer_.textureSize(id);
  renderer_.drawTextureAt(id, (lo + hi) * 0.5f - glm::vec2(size) * 0.5f, v.color);
}

void WorldRenderer::drawLargeRing(const VisualDraw& v, glm::vec2 centre, float line, int inside) {
  // The world circle's points projected (the perspective's own ellipse), a segment about every 16
  // pixels of its outline on the screen. Across the line the band has the picture's profile: full
  // within half the width less half a pixel, fading to nothing (or to the inside) over one pixel.
  const float radius = v.size.x * 0.5f;
  glm::vec2 l, r;
  float dl, dr;
  (void)project(v.position - glm::vec3(radius, 0, 0), l, dl);
  (void)project(v.position + glm::vec3(radius, 0, 0), r, dr);
  const int segments = std::clamp(static_cast<int>(glm::length(r - l) * 3.2f / 16.0f), 32, 512);
  points_.clear();
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    glm::vec2 p;
    float depth;
    if (!project(v.position + radius * glm::vec3(std::cos(a), 0.0f, std::sin(a)), p, depth)) return;
    points_.push_back(p);
  }
  const float core = std::max(0.0f, line * 0.5f - 0.5f), edge = line * 0.5f + 0.5f;
  const Rgba solid = v.color, clear = v.color.withAlpha(0.0f);
  const Rgba fill = v.color.withAlpha(static_cast<float>(inside) / 255.0f);
  const glm::vec2 screen = camera_.viewportSize;
  ringPoints_.clear();
  ringColours_.clear();
  ringIndices_.clear();
  // Four points across the band at every outline point: outer edge, outer core, inner core, inner edge.
  for (int i = 0; i < segments; ++i) {
    const glm::vec2 p = points_[static_cast<std::size_t>(i)];
    const glm::vec2 tangent = points_[static_cast<std::size_t>((i + 1) % segments)] -
                              points_[static_cast<std::size_t>((i + segments - 1) % segments)];
    glm::vec2 normal = glm::length(tangent) > 1e-4f ? glm::normalize(glm::vec2(tangent.y, -tangent.x))
                                                     : glm::vec2(0.0f, 1.0f);
    if (glm::dot(normal, p - centre) < 0.0f) normal = -normal;
    ringPoints_.insert(ringPoints_.end(), {p + normal * edge, p + normal * core, p - normal * core, p - normal * edge});
    ringColours_.insert(ringColours_.end(), {clear, solid, solid, inside > 0 ? fill : clear});
  }
  for (int i = 0; i < segments; ++i) {
    const int a = i * 4, b = ((i + 1) % segments) * 4;
    // Segments wholly off the screen are left out.
    glm::vec2 lo = ringPoints_[static_cast<std::size_t>(a)], hi = lo;
    for (const int k : {a, a + 3, b, b + 3}) {
      lo = glm::min(lo, ringPoints_[static_cast<std::size_t>(k)]);
      hi = glm::max(hi, ringPoints_[static_cast<std::size_t>(k)]);
    }
    if (hi.x < -1.0f || hi.y < -1.0f || lo.x > screen.x + 1.0f || lo.y > screen.y + 1.0f) continue;
    for (int k = 0; k < 3; ++k)
      ringIndices_.insert(ringIndices_.end(), {a + k, b + k, b + k + 1, a + k, b + k + 1, a + k + 1});
  }
  if (inside > 0) {
    // The inside up to the inner edge, one convex polygon.
    for (int i = 0; i < segments; ++i) points_[static_cast<std::size_t>(i)] = ringPoints_[static_cast<std::size_t>(i * 4 + 3)];
    renderer_.fillConvex(points_, fill);
  }
  renderer_.fillTriangles(ringPoints_, ringColours_, ringIndices_);
}

namespace {

// A picture lying on the sea as the camera sees it at one heading, size and squash (the shapes'
// buckets): each pixel of the result averages 2 x 2 samples of the source, colours weighted by
// their alpha so that the edges keep no dark fringe.
Image spriteOnSea(const Image& source, const ShapeFrame& f) {
  glm::vec2 extent{1.0f};
  for (const glm::vec2 corner : {glm::vec2{-0.5f, -0.5f}, glm::vec2{0.5f, -0.5f}, glm::vec2{0.5f, 0.5f},
                                 glm::vec2{-0.5f, 0.5f}})
    extent = glm::max(extent, glm::abs(f.place(corner)));
  const glm::ivec2 half = glm::ivec2(glm::ceil(extent)) + glm::ivec2(1);
  Image img(half.x * 2, half.y * 2);
  const float c = std::cos(f.heading), sn = std::sin(f.heading);
  const float sw = static_cast<float>(source.width), sh = static_cast<float>(source.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          const float gx = static_cast<float>(x - half.x) + (static_cast<float>(i) + 0.5f) * 0.5f;
          const float gz = -(static_cast<float>(y - half.y) + (static_cast<float>(j) + 0.5f) * 0.5f) / f.squash;
          // The inverse of ShapeFrame::place; the picture's top is the visual's front.
          const float u = (gx * c - gz * sn) / f.width + 0.5f;
          const float t = 0.5f - (gx * sn + gz * c) / f.length;
          if (u < 0.0f || u >= 1.0f || t < 0.0f || t >= 1.0f) continue;
          const Rgba p = source.at(static_cast<int>(u * sw), static_cast<int>(t * sh));
          const float pa = p.a / 255.0f;
          r += p.r * pa;
          g += p.g * pa;
          b += p.b * pa;
          a += pa;
        }
      if (a <= 0.0f) continue;
      img.set(x, y, {static_cast<std::uint8_t>(r / a + 0.5f), static_cast<std::uint8_t>(g / a + 0.5f),
                     static_cast<std::uint8_t>(b / a + 0.5f), static_cast<std::uint8_t>(a / 4.0f * 255.0f + 0.5f)});
    }
  return img;
}

// Above this many pixels a picture is drawn as a textured quad: few are that big, and their
// pictures would fill the cache.
constexpr float largeSprite = 200.0f;

}  // namespace

void WorldRenderer::drawSpriteVisual(const VisualDraw& v) {
  // Fish and structures turn and move every frame: copying a picture made once per (heading, size,
  // squash) costs the software renderer a fraction of drawing a textured quad.
  glm::vec2 centre;
  float depth = 0.0f;
  const Image* source = renderer_.pixels(v.sprite);
  if (source != nullptr && !source->empty() && project(v.position, centre, depth)) {
    const float ppu = pixelsPerUnit(depth);
    const float reach = std::max(v.size.x, v.size.y) * ppu;
    const glm::vec2 screen = camera_.viewportSize;
    if (centre.x < -reach || centre.y < -reach || centre.x > screen.x + reach || centre.y > screen.y + reach)
      return;
    const glm::vec3 camForward = camera_.rotation * glm::vec3(0, 0, 1);
    glm::vec3 ahead{camForward.x, 0.0f, camForward.z};
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
    glm::vec2 step;
    float stepDepth;
    const float unit = std::max(0.05f, std::max(v.size.x, v.size.y) * 0.25f);
    if (reach < largeSprite && project(v.position + ahead * unit, step, stepDepth)) {
      const float squash = std::clamp(std::abs(step.y - centre.y) / (unit * ppu), 0.05f, 1.0f);
      float heading = v.yaw - cameraYaw_;
      heading -= 2.0f * pi * std::floor(heading / (2.0f * pi));
      const int hb = static_cast<int>(std::lround(heading / (2.0f * pi) * headings)) % headings;
      const int wb = sizeBucket(v.size.x * ppu), lb = sizeBucket(v.size.y * ppu);
      const int qb = static_cast<int>(std::lround(squash * 10.0f));
      const ShapeFrame frame{bucketSize(wb), bucketSize(lb), static_cast<float>(hb) * 2.0f * pi / headings,
                             std::max(static_cast<float>(qb) / 10.0f, 0.05f)};
      const TextureId picture = renderer_.cached(
          keyOf({9, static_cast<std::uint64_t>(v.sprite), static_cast<std::uint64_t>(hb),
                 static_cast<std::uint64_t>(wb), static_cast<std::uint64_t>(lb), static_cast<std::uint64_t>(qb)}),
          [&] { return spriteOnSea(*source, frame); });
      renderer_.drawTextureAt(picture, glm::round(centre - glm::vec2(renderer_.textureSize(picture)) * 0.5f),
                              v.color);
      return;
    }
  }
  const glm::vec3 fwd{std::sin(v.yaw), 0.0f, std::cos(v.yaw)};
  const glm::vec3 right{std::cos(v.yaw), 0.0f, -std::sin(v.yaw)};
  const glm::vec2 uv[4] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
  glm::vec2 corners[4];
  for (int i = 0; i < 4; ++i)
    if (!project(v.position + right * (uv[i].x * v.size.x) + fwd * (uv[i].y * v.size.y), corners[i], depth))
      return;
  renderer_.drawTextureQuad(v.sprite, corners, v.color);
}

void WorldRenderer::drawShape(const VisualDraw& v) {
  glm::vec2 centre;
  float depth = 0.0f;
  if (!project(v.position, centre, depth)) return;
  const float ppu = pixelsPerUnit(depth);
  const float reach = std::max(v.size.x, v.size.y) * ppu;
  const glm::vec2 screen = camera_.viewportSize;
  if (centre.x < -reach || centre.y < -reach || centre.x > screen.x + reach || centre.y > screen.y + reach)
    return;
  // How the sea's depth axis shrinks here, from a step towards the horizon.
  const glm::vec3 camForward = camera_.rotation * glm::vec3(0, 0, 1);
  glm::vec3 ahead{camForward.x, 0.0f, camForward.z};
  ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
  glm::vec2 step;
  float stepDepth;
  const float unit = std::max(0.05f, std::max(v.size.x, v.size.y) * 0.25f);
  if (!project(v.position + ahead * unit, step, stepDepth)) return;
  const float squash = std::clamp(std::abs(step.y - centre.y) / (unit * ppu), 0.05f, 1.0f);

  if (reach < smallShape && v.color.a == 255) {
    // Small and opaque: two flat fills drawn without blending beat a blended copy of a picture in
    // SDL's software renderer (its blenders run per pixel of the whole picture).
    const glm::vec3 fwd{std::sin(v.yaw), 0.0f, std::cos(v.yaw)};
    const glm::vec3 right{std::cos(v.yaw), 0.0f, -std::sin(v.yaw)};
    const Outline& o = outlineOf(v.shape);
    const int stride =
        o.count > 8 && reach < 40.0f ? 2 : 1;  // every corner once the shape is big enough to see them
    points_.clear();
    for (int i = 0; i < o.count; i += stride) {
      const glm::vec2 q = o.points[static_cast<std::size_t>(i)];
      glm::vec2 p;
      float d;
      if (!project(v.position + right * (q.x * v.size.x) + fwd * (q.y * v.size.y), p, d)) return;
      points_.push_back(p);
    }
    // Tiny ones are one flat shape: nobody sees the deck at that size, the frame time does.
    if (reach < 40.0f) return renderer_.fillConvex(points_, v.color);
    renderer_.fillConvex(points_, v.color.scaled(0.72f));
    glm::vec2 mid{0.0f};
    for (glm::vec2 p : points_) mid += p;
    mid /= static_cast<float>(points_.size());
    for (glm::vec2& p : points_) p = mid + (p - mid) * 0.8f;
    renderer_.fillConvex(points_, v.color);
    if (v.shape == Shape::Fish) {
      const glm::vec2 tail[3] = {{0.0f, -0.15f}, {0.3f, -0.5f}, {-0.3f, -0.5f}};
      glm::vec2 on[3];
      float d;
      for (int i = 0; i < 3; ++i)
        if (!project(v.position + right * (tail[i].x * v.size.x) + fwd * (tail[i].y * v.size.y), on[i], d))
          return;
      renderer_.fillConvex(on, v.color.scaled(0.85f));
    } else if (v.shape == Shape::Boat) {
      const glm::vec2 cabin[4] = {{-0.25f, 0.02f}, {0.25f, 0.02f}, {0.25f, -0.3f}, {-0.25f, -0.3f}};
      glm::vec2 on[4];
      float d;
      for (int i = 0; i < 4; ++i)
        if (!project(v.position + right * (cabin[i].x * v.size.x) + fwd * (cabin[i].y * v.size.y), on[i], d))
          return;
      renderer_.fillConvex(on, Rgba::hex(0xf2f2ee));
    }
    return;
  }
  float heading = v.yaw - cameraYaw_;
  heading -= 2.0f * pi * std::floor(heading / (2.0f * pi));
  const int hb = static_cast<int>(std::lround(heading / (2.0f * pi) * headings)) % headings;
  const int wb = sizeBucket(v.size.x * ppu), lb = sizeBucket(v.size.y * ppu);
  const int qb = static_cast<int>(std::lround(squash * 10.0f));
  const ShapeFrame frame{bucketSize(wb), bucketSize(lb), static_cast<float>(hb) * 2.0f * pi / headings,
                         static_cast<float>(qb) / 10.0f};
  glm::ivec2 half{0};
  auto picture = [&](bool cabin) {
    return renderer_.cached(keyOf({6, static_cast<std::uint64_t>(v.shape), static_cast<std::uint64_t>(hb),
                                   static_cast<std::uint64_t>(wb), static_cast<std::uint64_t>(lb),
                                   static_cast<std::uint64_t>(qb), cabin ? 1u : 0u}),
                            [&] { return shapeImage(v.shape, frame, cabin, half); });
  };
  const TextureId body = picture(false);
  const glm::ivec2 size = renderer_.textureSize(body);
  const glm::vec2 topLeft = centre - glm::vec2(size) * 0.5f;
  if (v.shadow && reach > 28.0f) {
    // The same picture, dark and faint, where the sun would throw it.
    const float lift = std::max(v.size.x, v.size.y) * 0.12f;
    glm::vec2 shadowAt;
    float shadowDepth;
    if (project(v.position + glm::vec3(lift, -v.position.y, -lift), shadowAt, shadowDepth))
      renderer_.drawTextureAt(body, topLeft + (shadowAt - centre), Rgba{4, 20, 40, 70});
  }
  renderer_.drawTextureAt(body, topLeft, v.color);
  if (v.shape == Shape::Boat) {
    const TextureId cabin = picture(true);
    renderer_.drawTextureAt(cabin, centre - glm::vec2(renderer_.textureSize(cabin)) * 0.5f,
                            {255, 255, 255, v.color.a});
  }
}

void WorldRenderer::drawLine(const LineDraw& l) {
  glm::vec2 a, b;
  float da, db;
  if (!project(l.a, a, da) || !project(l.b, b, db)) return;
  // Drawn opaque: a thin line looks the same, and a blended one costs its whole bounding box.
  const Rgba c{l.color.r, l.color.g, l.color.b, 255};
  if (l.color.a > 0) renderer_.drawLine(a, b, std::max(1.0f, l.width * pixelsPerUnit((da + db) * 0.5f)), c);
}

void WorldRenderer::drawParticles(const ParticleDraw& draw) {
  const Image* source = draw.sprite != TextureId::none ? renderer_.pixels(draw.sprite) : nullptr;
  for (const Particle& p : draw.particles) {
    const float t = std::clamp(p.age / std::max(p.lifetime, 1e-4f), 0.0f, 1.0f);
    glm::vec2 c;
    float depth;
    if (!project(p.position, c, depth)) continue;
    const float px = std::max(1.0f, std::round(p.size * pixelsPerUnit(depth)));
    // Particles fade out over their life (and shrink a little).
    const float shrink = 1.0f - 0.35f * t;
    const int s = std::clamp(static_cast<int>(std::lround(px * shrink)), 1, 256);
    const float fade = p.color.a * (1.0f - t);
    if (fade <= 0.02f) continue;
    if (source == nullptr) {
      renderer_.fillCircle(c, static_cast<float>(s) * 0.5f,
                           Rgba::fromFloat(p.color.r, p.color.g, p.color.b, fade));
      continue;
    }
    // The colour and fade (in 16 steps) are part of the cached picture: untinted copies are the
    // software blitter's fast path.
    auto level = [](float v) {
      return static_cast<std::uint64_t>(std::clamp(static_cast<int>(v * 15.0f + 0.5f), 0, 15));
    };
    const std::uint64_t colourKey =
        level(p.color.r) << 12 | level(p.color.g) << 8 | level(p.color.b) << 4 | level(fade);
    const TextureId id = renderer_.cached(
        keyOf({8, static_cast<std::uint64_t>(draw.sprite), static_cast<std::uint64_t>(s), colourKey}), [&] {
          // Looked up again: storing a picture can move the renderer's textures, `source` with them.
          Image img = resample(*renderer_.pixels(draw.sprite), s, s);
          const auto k = [](std::uint64_t l) { return static_cast<std::uint8_t>(l * 17); };
          tint(img,
               {k(colourKey >> 12 & 15), k(colourKey >> 8 & 15), k(colourKey >> 4 & 15), k(colourKey & 15)});
          return img;
        });
    renderer_.drawTextureAt(id, {c.x - static_cast<float>(s) * 0.5f, c.y - static_cast<float>(s) * 0.5f});
  }
}

}  // namespace dh::render
