#pragma once
// The 2D drawing layer over SDL's renderer: batched coloured and textured triangles, cached text,
// clipping, screenshots. Everything the world and the screens show goes through here, in pixels of
// the window's drawable area (origin top left, y down).
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.hpp"
#include "engine/render/rgba.hpp"

namespace dh::platform {
class Window;
}

namespace dh::render {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  [[nodiscard]] bool contains(glm::vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
  }
  [[nodiscard]] Rect inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

struct RendererOptions {
  bool vsync = true;
  // SDL render driver name ("software", "opengl", ...); empty: $DEEPHAUL_RENDER_DRIVER, else SDL's choice.
  std::string driver;
  // Bytes of derived pictures and of text pictures kept for later frames (see docs/desktop.md);
  // a frame that draws more than this keeps what it draws, and the rest goes oldest first.
  std::size_t cacheBytes = std::size_t{64} << 20;
  std::size_t textCacheBytes = std::size_t{16} << 20;
  // The software renderer redraws and shows only what changed since the frame on the screen (and
  // nothing when nothing did); false draws and shows every frame whole.
  bool partialRedraw = true;
};

struct TextStyle {
  float size = 20.0f;  // pixel height of the font
  bool bold = false;
  float outline = 0.0f;  // outline thickness in pixels, 0 = none
  Rgba outlineColor{0, 0, 0, 255};
};

enum class TextureId : std::int32_t { none = -1 };

class Renderer {
 public:
  explicit Renderer(platform::Window& window, const RendererOptions& options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  [[nodiscard]] glm::ivec2 size() const;
  [[nodiscard]] bool vsync() const { return vsync_; }
  [[nodiscard]] const std::string& driverName() const { return driverName_; }

  // A frame is recorded between beginFrame and present and drawn when shown or read (readPixels):
  // a frame the same as the one on the screen draws nothing, and with the software renderer only
  // the rectangles that changed are redrawn and sent to the window.
  void beginFrame(Rgba clear);
  void present();
  // The next frame is drawn and shown whole (the window's pixels were lost: it was uncovered).
  void invalidate();

  // Shapes. Colours are straight alpha; everything blends.
  void fillRect(const Rect& r, Rgba c);
  // Replaces the pixels (no blending): the cheapest full-screen fill, for backgrounds.
  void fillRectOpaque(const Rect& r, Rgba c);
  void fillRectGradient(const Rect& r, Rgba top, Rgba bottom);
  void fillRoundedRect(const Rect& r, float radius, Rgba c);
  void strokeRoundedRect(const Rect& r, float radius, float thickness, Rgba c);
  void fillCircle(glm::vec2 centre, float radius, Rgba c);
  void fillConvex(std::span<const glm::vec2> points, Rgba c);
  // Triangles given by index triples into `points` (see triangulate()).
  void fillTriangles(std::span<const glm::vec2> points, std::span<const int> indices, Rgba c);
  // The same with a colour per point, blended across each triangle (anti-aliased bands).
  void fillTriangles(std::span<const glm::vec2> points, std::span<const Rgba> colours,
                     std::span<const int> indices);
  void drawLine(glm::vec2 a, glm::vec2 b, float thickness, Rgba c);
  void drawPolyline(std::span<const glm::vec2> points, bool closed, float thickness, Rgba c);

  // Pictures. `corners` are the destination of the texture's top-left, top-right, bottom-right and
  // bottom-left corners, so sprites lying on the sea keep their perspective.
  [[nodiscard]] TextureId loadTexture(const std::filesystem::path& png);
  [[nodiscard]] TextureId createTexture(const Image& image);
  [[nodiscard]] glm::ivec2 textureSize(TextureId id) const;
  void drawTexture(TextureId id, const Rect& dst, Rgba tint = {255, 255, 255, 255});
  void drawTextureRotated(TextureId id, glm::vec2 centre, glm::vec2 size, float radians, Rgba tint);
  void drawTextureQuad(TextureId id, const glm::vec2 (&corners)[4], Rgba tint);
  // A horizontally filled part of a picture (bars): the left `fraction` of both texture and rect.
  void drawTexturePart(TextureId id, const Rect& dst, Rect uv, Rgba tint);
  // A star-shaped polygon fanned from points[0], textured by `uvs` (radial fills); `id` none: plain colour.
  void fillTexturedFan(TextureId id, std::span<const glm::vec2> points, std::span<const glm::vec2> uvs,
                       Rgba tint);
  // Nine-slice: corners of `border` texture pixels keep their size (scaled by `scale`), edges stretch.
  // Composed once per size into a cached picture and drawn as one tinted copy.
  void drawNineSlice(TextureId id, const Rect& dst, float border, float scale, Rgba tint);
  // A picture at its own pixel size, top-left on a whole pixel (the software renderer's cheapest draw).
  void drawTextureAt(TextureId id, glm::vec2 topLeft, Rgba tint = {255, 255, 255, 255});
  // A picture scaled to `dst`, resampled once per pixel size and cached (icons, particles).
  void drawTextureScaled(TextureId id, const Rect& dst, Rgba tint = {255, 255, 255, 255});

  // Derived pictures (sprites at a size, nine-slices, shapes, sea strips): `make()` returns the Image
  // the first time a key is asked for; later frames reuse the texture. The least recently used are
  // dropped between frames once more than `cacheBudget` are held or they take more than the
  // options' `cacheBytes`. Keys are the caller's hashes of everything the picture depends on.
  template <class Make>
  [[nodiscard]] TextureId cached(std::uint64_t key, Make&& make) {
    if (const TextureId id = findCached(key); id != TextureId::none) return id;
    return storeCached(key, make());
  }
  // The derived picture of a key when it is held (counted as used this frame), else none.
  [[nodiscard]] TextureId lookup(std::uint64_t key) { return findCached(key); }
  // The pixels of a texture made from an Image (sprites), or nullptr.
  [[nodiscard]] const Image* pixels(TextureId id) const;
  static constexpr std::size_t cacheBudget = 6000;
  static constexpr std::size_t textCacheBudget = 1024;

  // Text in one style and colour at a top-left position; texts are rasterised once and cached.
  void drawText(std::string_view text, const TextStyle& style, glm::vec2 topLeft, Rgba colour);
  [[nodiscard]] glm::vec2 measureText(std::string_view text, const TextStyle& style);
  [[nodiscard]] float lineHeight(const TextStyle& style);
  // Whether every character of the text has a glyph, in the main font or in the fallback font that
  // serves Japanese and Korean.
  [[nodiscard]] bool glyphsProvided(std::string_view text, const TextStyle& style = {});

  // Clip rectangles nest; drawing outside the innermost one is discarded.
  void pushClip(const Rect& r);
  void popClip();

  [[nodiscard]] Image readPixels();
  void saveScreenshot(const std::filesystem::path& png);

  struct Stats {
    std::size_t batches = 0;         // geometry submissions in the last frame
    std::size_t textTextures = 0;    // live cached text textures
    std::size_t textRasterised = 0;  // texts rasterised in the last frame (0 in a steady state)
    std::size_t textBytes = 0;       // pixels of the cached text textures
    std::size_t cachedTextures = 0;  // live derived pictures
    std::size_t cachedBytes = 0;     // their pixels
    std::size_t cacheMade = 0;       // derived pictures made in the last frame (0 in a steady state)
    std::size_t redrawnPixels = 0;   // pixels the last frame drew (0: it was the frame on the screen)
  };
  [[nodiscard]] const Stats& stats() const { return stats_; }

  struct Impl;

 private:
  [[nodiscard]] TextureId findCached(std::uint64_t key);
  TextureId storeCached(std::uint64_t key, const Image& image);

  std::unique_ptr<Impl> impl_;
  bool vsync_ = false;
  std::string driverName_;
  Stats stats_;
};

// Ear-clipping triangulation of a simple polygon (either winding): index triples into `polygon`.
// Shores and obstacles are triangulated once in world space and projected every frame.
[[nodiscard]] std::vector<int> triangulate(std::span<const glm::vec2> polygon);

// Mixes values into a cache key (FNV-style); the same inputs always give the same key.
[[nodiscard]] constexpr std::uint64_t keyOf(std::initializer_list<std::uint64_t> parts) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint64_t p : parts) {
    h ^= p + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0x100000001b3ull;
  }
  return h;
}

// Multiplies every pixel by a colour (baking a tint into a cached picture).
void tint(Image& image, Rgba colour);

// Resamples a picture to a size (bilinear, straight alpha weighted by coverage).
[[nodiscard]] Image resample(const Image& source, int width, int height);

}  // namespace dh::render
