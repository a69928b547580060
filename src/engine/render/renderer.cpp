#include "engine/render/renderer.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>
#include <numbers>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/platform/sdl_window.hpp"
#include "engine/render/lru_budget.hpp"
#include "engine/render/sdl_text_cache.hpp"

namespace dh::render {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

SDL_Color toSdl(Rgba c) {
  return {c.r, c.g, c.b, c.a};
}

int clampPx(float size) {
  return std::clamp(static_cast<int>(std::lround(size)), 4, 256);
}

std::uint32_t rgbOf(Rgba c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

int segmentsFor(float radius) {
  return std::clamp(static_cast<int>(radius * 0.7f), 8, 64);
}

// A white picture of a rounded rectangle (a disc when the radius is half the size), anti-aliased.
Image roundedRectImage(int w, int h, float radius) {
  Image img(w, h);
  const glm::vec2 half{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
  const glm::vec2 extent = glm::max(half - glm::vec2(radius), glm::vec2(0.0f));
  const float r = std::min(radius, std::min(half.x, half.y));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const glm::vec2 p =
          glm::abs(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - half);
      const glm::vec2 q = p - extent;
      const float d = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
      const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      img.set(x, y, {255, 255, 255, static_cast<std::uint8_t>(a * 255.0f + 0.5f)});
    }
  return img;
}

// Bilinear sample at source pixel coordinates, premultiplied so that transparent texels add no colour.
glm::vec4 sampleAt(const Image& src, float u, float v) {
  u -= 0.5f;
  v -= 0.5f;
  const int x = static_cast<int>(std::floor(u)), y = static_cast<int>(std::floor(v));
  const float fx = u - static_cast<float>(x), fy = v - static_cast<float>(y);
  glm::vec4 sum{0.0f};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int sx = std::clamp(x + i, 0, src.width - 1), sy = std::clamp(y + j, 0, src.height - 1);
      const std::uint8_t* p = &src.pixels[(static_cast<std::size_t>(sy) * src.width + sx) * 4];
      const float wgt = (i ? fx : 1.0f - fx) * (j ? fy : 1.0f - fy);
      const float a = p[3] / 255.0f;
      sum += wgt * glm::vec4(p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a);
    }
  return sum;
}

// A picture of w x h made by sampling `src` through `map` (destination pixel -> source pixel), with
// `samples` x `samples` points per pixel so that shrinking averages instead of skipping.
template <class Map>
Image compose(const Image& src, int w, int h, int samples, Map map) {
  Image out(w, h);
  const float step = 1.0f / static_cast<float>(samples);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      glm::vec4 sum{0.0f};
      for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i) {
          const glm::vec2 uv = map(static_cast<float>(x) + (static_cast<float>(i) + 0.5f) * step,
                                   static_cast<float>(y) + (static_cast<float>(j) + 0.5f) * step);
          sum += sampleAt(src, uv.x, uv.y);
        }
      sum *= step * step;
      const float a = sum.a;
      auto c = [a](float v) {
        return static_cast<std::uint8_t>(std::clamp(a > 1e-5f ? v / a : 0.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
      };
      out.set(x, y,
              {c(sum.r), c(sum.g), c(sum.b),
               static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f)});
    }
  return out;
}

int samplesFor(float shrink) {
  return std::clamp(static_cast<int>(std::ceil(shrink)), 1, 4);
}

// The nine-slice of `src` at w x h: corners of `border` source pixels become `dstBorder` pixels.
Image nineSlice(const Image& src, int w, int h, float border, float dstBorder) {
  auto axis = [&](float p, float size, float srcSize) {
    if (dstBorder <= 0.0f) return border + (p / size) * (srcSize - 2 * border);
    if (p < dstBorder) return p * border / dstBorder;
    if (p > size - dstBorder) return srcSize - (size - p) * border / dstBorder;
    const float mid = size - 2 * dstBorder;
    return border + (mid > 0 ? (p - dstBorder) / mid : 0.5f) * (srcSize - 2 * border);
  };
  const float sw = static_cast<float>(src.width), sh = static_cast<float>(src.height);
  const int samples = samplesFor(dstBorder > 0 ? border / dstBorder : 1.0f);
  return compose(src, w, h, samples, [&](float x, float y) {
    return glm::vec2(axis(x, static_cast<float>(w), sw), axis(y, static_cast<float>(h), sh));
  });
}

// Textures are ARGB8888, the layout of the window's surface: SDL's software blitter has its fast
// paths for that pair, and converts every pixel of every copy otherwise.
SDL_Texture* upload(SDL_Renderer* renderer, const Image& image, std::vector<std::uint8_t>& scratch) {
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     image.width, image.height);
  if (t == nullptr) throw std::runtime_error(std::string("cannot create a texture: ") + SDL_GetError());
  scratch.resize(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    // ARGB8888 in memory on a little-endian machine: B, G, R, A.
    scratch[i] = image.pixels[i + 2];
    scratch[i + 1] = image.pixels[i + 1];
    scratch[i + 2] = image.pixels[i];
    scratch[i + 3] = image.pixels[i + 3];
  }
  SDL_UpdateTexture(t, nullptr, scratch.data(), image.width * 4);
  return t;
}

}  // namespace

void tint(Image& image, Rgba colour) {
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = static_cast<std::uint8_t>(image.pixels[i] * colour.r / 255);
    image.pixels[i + 1] = static_cast<std::uint8_t>(image.pixels[i + 1] * colour.g / 255);
    image.pixels[i + 2] = static_cast<std::uint8_t>(image.pixels[i + 2] * colour.b / 255);
    image.pixels[i + 3] = static_cast<std::uint8_t>(image.pixels[i + 3] * colour.a / 255);
  }
}

Image resample(const Image& source, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0) return {};
  const float sx = static_cast<float>(source.width) / static_cast<float>(width);
  const float sy = static_cast<float>(source.height) / static_cast<float>(height);
  return compose(source, width, height, samplesFor(std::max(sx, sy)),
                 [&](float x, float y) { return glm::vec2(x * sx, y * sy); });
}

struct Renderer::Impl {
  SDL_Renderer* renderer = nullptr;
  struct Texture {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    Image pixels;           // sprites keep theirs: derived pictures are made from them
    std::uint64_t key = 0;  // derived pictures: their cache key
    bool derived = false;
  };
  explicit Impl(std::size_t cacheBytes) : budget(Renderer::cacheBudget, cacheBytes) {}
  std::vector<Texture> textures;
  std::vector<std::size_t> freeTextures;
  std::unordered_map<std::uint64_t, std::size_t> cache;
  LruBudget budget;  // of the derived pictures, by texture index
  std::int64_t frame = 0;
  std::size_t cacheMade = 0;
  std::vector<std::uint8_t> scratch;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  SDL_Texture* batchTexture = nullptr;
  // Untextured triangles whose colours are all opaque go in batches drawn without blending: SDL's
  // software renderer blends each triangle through a temporary surface of its bounding box.
  bool batchOpaque = false;
  std::vector<SDL_Rect> clips;
  std::unique_ptr<TextCache> text;
  std::size_t batches = 0;

  // A frame is recorded as a list of commands and drawn when it is shown (or read), so that it can
  // be compared with the frame on the screen: where nothing changed nothing is drawn, and the
  // software renderer redraws and shows only the rectangles that changed (see docs/desktop.md).
  struct Command {
    enum class Kind : std::uint8_t { geometry, fill, line };
    Kind kind = Kind::geometry;
    bool opaque = false;  // drawn without blending
    SDL_Texture* texture = nullptr;
    SDL_Color colour{};  // fill and line
    SDL_FRect rect{};    // fill: the rectangle; line: x, y to w, h
    SDL_Rect clip{0, 0, -1, -1};  // w < 0: no clip
    std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    SDL_Rect bounds{};  // the pixels it may touch, within its clip
  };
  struct Frame {
    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;  // relative to the command's first vertex
    Rgba clear{0, 0, 0, 255};
    glm::ivec2 size{0, 0};
    void reset() {
      commands.clear();
      vertices.clear();
      indices.clear();
    }
  };
  Frame current;
  Frame shown;  // what the window holds
  bool realized = false;
  bool haveShown = false;
  bool software = false;
  bool partialRedraw = true;
  SDL_Window* window = nullptr;
  std::atomic<bool> exposed{false};  // set by SDL's event watch: the window must be drawn whole
  // Derived pictures destroyed since the frame on the screen was drawn (the text cache keeps its
  // own list): a texture made later may come at one of their addresses, so a command of the shown
  // frame that used one is not the same as a command of this frame with the same address.
  std::vector<SDL_Texture*> destroyed;
  std::vector<SDL_Rect> dirty;
  std::size_t redrawnPixels = 0;
  // What the last few seconds of frames drew and made, traced at the debug level (DEEPHAUL_LOG=debug)
  // to find what a still window keeps redrawing.
  struct Trace {
    std::size_t frames = 0, redrawn = 0, rectangles = 0, made = 0, madePixels = 0, texts = 0;
  } trace;
  std::size_t madePixels = 0;

  SDL_Rect currentClip() const {
    if (clips.empty()) return {0, 0, -1, -1};
    SDL_Rect rect = clips.back();
    // An empty clip rectangle means "no clipping" to SDL, so clip to a pixel outside the window.
    if (rect.w <= 0 || rect.h <= 0) rect = {-10, -10, 1, 1};
    return rect;
  }
  static SDL_Rect boundsOf(float x0, float y0, float x1, float y1) {
    // A pixel of margin: edges are sampled and rounded.
    const int ix0 = static_cast<int>(std::floor(std::min(x0, x1))) - 1;
    const int iy0 = static_cast<int>(std::floor(std::min(y0, y1))) - 1;
    const int ix1 = static_cast<int>(std::ceil(std::max(x0, x1))) + 2;
    const int iy1 = static_cast<int>(std::ceil(std::max(y0, y1))) + 2;
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
  }
  static SDL_Rect within(SDL_Rect r, const SDL_Rect& clip) {
    if (clip.w < 0) return r;
    SDL_Rect out{};
    if (!SDL_IntersectRect(&r, &clip, &out)) return {0, 0, 0, 0};
    return out;
  }
  void record(Command c) {
    c.clip = currentClip();
    c.bounds = within(c.bounds, c.clip);
    current.commands.push_back(c);
  }

  void flush() {
    if (!indices.empty()) {
      Command c;
      c.kind = Command::Kind::geometry;
      c.opaque = batchOpaque;
      c.texture = batchTexture;
      c.firstVertex = static_cast<std::uint32_t>(current.vertices.size());
      c.vertexCount = static_cast<std::uint32_t>(vertices.size());
      c.firstIndex = static_cast<std::uint32_t>(current.indices.size());
      c.indexCount = static_cast<std::uint32_t>(indices.size());
      float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
      for (const SDL_Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
      }
      c.bounds = boundsOf(x0, y0, x1, y1);
      current.vertices.insert(current.vertices.end(), vertices.begin(), vertices.end());
      current.indices.insert(current.indices.end(), indices.begin(), indices.end());
      record(c);
      ++batches;
    }
    vertices.clear();
    indices.clear();
  }

  void fill(const SDL_FRect& rect, Rgba colour) {
    flush();
    Command c;
    c.kind = Command::Kind::fill;
    c.opaque = true;
    c.colour = toSdl(colour);
    c.rect = rect;
    c.bounds = boundsOf(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
    record(c);
  }

  void line(glm::vec2 a, glm::vec2 b, Rgba colour) {
    Command c;
    c.kind = Command::Kind::line;
    c.opaque = colour.a == 255;
    c.colour = toSdl(colour);
    c.rect = {a.x, a.y, b.x, b.y};
    c.bounds = boundsOf(a.x, a.y, b.x, b.y);
    record(c);
  }

  // Draws the recorded frame: whole, or only within the dirty rectangles (`clipTo`).
  void replay(const Frame& f, const SDL_Rect* clipTo) {
    SDL_Rect lastClip{0, 0, -2, -2};
    auto setClip = [&](const SDL_Rect& clip) {
      SDL_Rect want = clip;
      if (clipTo != nullptr) {
        SDL_Rect out{};
        const SDL_Rect base = clip.w < 0 ? *clipTo : clip;
        want = SDL_IntersectRect(&base, clipTo, &out) ? out : SDL_Rect{-10, -10, 1, 1};
      }
      if (std::memcmp(&want, &lastClip, sizeof want) == 0) return;
      lastClip = want;
      SDL_RenderSetClipRect(renderer, want.w < 0 ? nullptr : &want);
    };
    if (clipTo == nullptr) {
      SDL_RenderSetClipRect(renderer, nullptr);
      SDL_SetRenderDrawColor(renderer, f.clear.r, f.clear.g, f.clear.b, 255);
      SDL_RenderClear(renderer);
    } else {
      // SDL_RenderClear ignores the clip rectangle.
      SDL_RenderSetClipRect(renderer, clipTo);
      lastClip = *clipTo;
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer, f.clear.r, f.clear.g, f.clear.b, 255);
      SDL_RenderFillRect(renderer, clipTo);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    for (const Command& c : f.commands) {
      if (clipTo != nullptr && !SDL_HasIntersection(&c.bounds, clipTo)) continue;
      setClip(c.clip);
      if (c.opaque) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      switch (c.kind) {
        case Command::Kind::geometry:
          SDL_RenderGeometry(renderer, c.texture, f.vertices.data() + c.firstVertex, static_cast<int>(c.vertexCount),
                             f.indices.data() + c.firstIndex, static_cast<int>(c.indexCount));
          break;
        case Command::Kind::fill:
          SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b, 255);
          SDL_RenderFillRectF(renderer, &c.rect);
          break;
        case Command::Kind::line:
          SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
          SDL_RenderDrawLineF(renderer, c.rect.x, c.rect.y, c.rect.w, c.rect.h);
          break;
      }
      if (c.opaque) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
  }

  void addDirty(SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    const SDL_Rect screen{0, 0, current.size.x, current.size.y};
    SDL_Rect clipped{};
    if (!SDL_IntersectRect(&r, &screen, &clipped)) return;
    r = clipped;
    // Merged into a rectangle it touches when the union is not much larger than the two (a band of
    // the sea that shifted and a fish swimming across it stay two rectangles: their union would
    // redraw the band's whole width over the fish's height); a dozen rectangles at most, the pair
    // whose union adds least merged.
    auto area = [](const SDL_Rect& a) { return static_cast<long>(a.w) * a.h; };
    for (SDL_Rect& d : dirty) {
      const SDL_Rect grown{d.x - 8, d.y - 8, d.w + 16, d.h + 16};
      if (!SDL_HasIntersection(&grown, &r)) continue;
      SDL_Rect u{};
      SDL_UnionRect(&d, &r, &u);
      if (area(u) * 4 > (area(d) + area(r)) * 5) continue;
      d = u;
      return;
    }
    dirty.push_back(r);
    constexpr std::size_t most = 12;
    if (dirty.size() <= most) return;
    std::size_t bi = 0, bj = 1;
    long best = -1;
    for (std::size_t i = 0; i < dirty.size(); ++i)
      for (std::size_t j = i + 1; j < dirty.size(); ++j) {
        SDL_Rect u{};
        SDL_UnionRect(&dirty[i], &dirty[j], &u);
        const long grow = area(u) - area(dirty[i]) - area(dirty[j]);
        if (best < 0 || grow < best) {
          best = grow;
          bi = i;
          bj = j;
        }
      }
    SDL_UnionRect(&dirty[bi], &dirty[bj], &dirty[bi]);
    dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(bj));
  }

  bool destroyedSinceShown(const SDL_Texture* t) const {
    if (t == nullptr) return false;
    return std::find(destroyed.begin(), destroyed.end(), t) != destroyed.end() ||
           std::find(text->destroyed.begin(), text->destroyed.end(), t) != text->destroyed.end();
  }
  // Whether two commands draw the same pixels with the same picture (a texture destroyed since
  // the shown frame is another picture, whatever its address).
  bool sameHeader(const Command& a, const Command& b) const {
    return a.kind == b.kind && a.opaque == b.opaque && a.texture == b.texture &&
           std::memcmp(&a.colour, &b.colour, sizeof a.colour) == 0 &&
           std::memcmp(&a.rect, &b.rect, sizeof a.rect) == 0 && std::memcmp(&a.clip, &b.clip, sizeof a.clip) == 0 &&
           !destroyedSinceShown(b.texture);
  }
  bool identical(const Command& a, const Command& b) const {
    if (!sameHeader(a, b)) return false;
    if (a.kind != Command::Kind::geometry) return true;
    return a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
           std::memcmp(current.vertices.data() + a.firstVertex, shown.vertices.data() + b.firstVertex,
                       a.vertexCount * sizeof(SDL_Vertex)) == 0 &&
           std::memcmp(current.indices.data() + a.firstIndex, shown.indices.data() + b.firstIndex,
                       a.indexCount * sizeof(int)) == 0;
  }

  // Dirties where two paired commands of the same header differ: triangle by triangle within a
  // batch of the same shape, else both whole.
  void diffPair(const Command& a, const Command& b) {
    if (a.kind != Command::Kind::geometry) return;
    const SDL_Vertex* va = current.vertices.data() + a.firstVertex;
    const SDL_Vertex* vb = shown.vertices.data() + b.firstVertex;
    const int* ia = current.indices.data() + a.firstIndex;
    const int* ib = shown.indices.data() + b.firstIndex;
    if (a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
        std::memcmp(va, vb, a.vertexCount * sizeof(SDL_Vertex)) == 0 &&
        std::memcmp(ia, ib, a.indexCount * sizeof(int)) == 0)
      return;
    if (a.indexCount != b.indexCount) {
      addDirty(a.bounds);
      addDirty(b.bounds);
      return;
    }
    for (std::size_t t = 0; t < a.indexCount / 3; ++t) {
      bool equal = true;
      for (int k = 0; k < 3 && equal; ++k) {
        const int x = ia[t * 3 + k], y = ib[t * 3 + k];
        equal = std::memcmp(va + x, vb + y, sizeof(SDL_Vertex)) == 0;
      }
      if (equal) continue;
      addDirty(triangleBounds(current, a, t));
      addDirty(triangleBounds(shown, b, t));
    }
  }
  SDL_Rect triangleBounds(const Frame& f, const Command& c, std::size_t t) const {
    const SDL_Vertex* v = f.vertices.data() + c.firstVertex;
    const int* i = f.indices.data() + c.firstIndex + t * 3;
    const SDL_FPoint a = v[i[0]].position, b = v[i[1]].position, d = v[i[2]].position;
    return within(boundsOf(std::min({a.x, b.x, d.x}), std::min({a.y, b.y, d.y}), std::max({a.x, b.x, d.x}),
                           std::max({a.y, b.y, d.y})),
                  c.clip);
  }
  // How many commands of `from` (from index i) to pass over so that they and the commands of `to`
  // from j pair again: the first d up to a few places on where the commands at i + d and i + d + 1
  // have the headers of those at j and j + 1 (0: none). The first frame's commands are `current`.
  std::size_t resync(const Frame& from, std::size_t i, std::size_t fromEnd, const Frame& to, std::size_t j,
                     std::size_t toEnd) const {
    constexpr std::size_t lookAhead = 8;
    const bool fromIsCurrent = &from == &current;
    auto agree = [&](std::size_t x, std::size_t y) {
      return fromIsCurrent ? sameHeader(from.commands[x], to.commands[y]) : sameHeader(to.commands[y], from.commands[x]);
    };
    for (std::size_t d = 1; d <= lookAhead && i + d < fromEnd; ++d) {
      if (!agree(i + d, j)) continue;
      if (i + d + 1 < fromEnd && j + 1 < toEnd && !agree(i + d + 1, j + 1)) continue;
      return d;
    }
    return 0;
  }

  // Where `current` differs from `shown`. The frames end alike more often than not (the screens are
  // drawn last, over the world) while a particle or a fish that came or went shifts every command
  // after it, so the commands equal at the end of both frames are paired from the end, and the rest
  // in order from the start, pairing again a few places on after a command that came or went (an
  // unpaired or changed command dirties its pixels in both frames; paired batches of the same shape
  // dirty the triangles that differ). Any pixel outside the dirty rectangles is then touched by the
  // same commands in the same order in both frames.
  bool diff() {
    dirty.clear();
    const std::size_t nc = current.commands.size();
    const std::size_t ns = shown.commands.size();
    std::size_t tail = 0;
    while (tail < nc && tail < ns && identical(current.commands[nc - 1 - tail], shown.commands[ns - 1 - tail]))
      ++tail;
    const std::size_t currentEnd = nc - tail;
    const std::size_t shownEnd = ns - tail;
    std::size_t i = 0, j = 0;
    while (i < currentEnd && j < shownEnd) {
      const Command& a = current.commands[i];
      const Command& b = shown.commands[j];
      if (sameHeader(a, b)) {
        diffPair(a, b);
        ++i;
        ++j;
        continue;
      }
      // A command that came (or went) shifts the ones after it: pair again where two commands in a
      // row agree a few places on, and what was passed over is unpaired.
      const std::size_t skipCurrent = resync(current, i, currentEnd, shown, j, shownEnd);
      const std::size_t skipShown = resync(shown, j, shownEnd, current, i, currentEnd);
      if (skipCurrent > 0 && (skipShown == 0 || skipCurrent <= skipShown)) {
        for (std::size_t k = 0; k < skipCurrent; ++k) addDirty(current.commands[i + k].bounds);
        i += skipCurrent;
      } else if (skipShown > 0) {
        for (std::size_t k = 0; k < skipShown; ++k) addDirty(shown.commands[j + k].bounds);
        j += skipShown;
      } else {
        addDirty(a.bounds);
        addDirty(b.bounds);
        ++i;
        ++j;
      }
    }
    for (; i < currentEnd; ++i) addDirty(current.commands[i].bounds);
    for (; j < shownEnd; ++j) addDirty(shown.commands[j].bounds);
    return true;
  }

  // A window uncovered, resized or brought back must be drawn whole (SDL may call this from
  // another thread).
  static int SDLCALL watchWindow(void* self, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT) {
      switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          static_cast<Impl*>(self)->exposed = true;
          break;
        default:
          break;
      }
    } else if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
      static_cast<Impl*>(self)->exposed = true;
    }
    return 0;
  }

  // Draws the recorded frame into the window's buffer, once per frame.
  void realize() {
    if (realized) return;
    flush();
    realized = true;
    // Past a few hundred destroyed textures (a cache emptied) the comparison would cost more than
    // it saves.
    constexpr std::size_t manyDestroyed = 256;
    const bool whole = !software || !partialRedraw || !haveShown || exposed.exchange(false) ||
                       current.size != shown.size || current.clear.r != shown.clear.r ||
                       current.clear.g != shown.clear.g || current.clear.b != shown.clear.b ||
                       destroyed.size() + text->destroyed.size() > manyDestroyed;
    const long screen = static_cast<long>(current.size.x) * current.size.y;
    long area = 0;
    if (!whole) {
      diff();
      for (const SDL_Rect& d : dirty) area += static_cast<long>(d.w) * d.h;
    }
    if (whole || area * 10 > screen * 7) {
      dirty.assign(1, SDL_Rect{0, 0, current.size.x, current.size.y});
      replay(current, nullptr);
      redrawnPixels = static_cast<std::size_t>(screen);
    } else {
      for (const SDL_Rect& d : dirty) replay(current, &d);
      redrawnPixels = static_cast<std::size_t>(area);
    }
    haveShown = true;
    destroyed.clear();
    text->destroyed.clear();
    std::swap(shown, current);
  }

  // Shows what realize() drew: nothing when nothing changed; the software renderer only the
  // rectangles it redrew.
  void show() {
    if (redrawnPixels == 0) return;
    const bool whole = dirty.size() == 1 && dirty[0].w == shown.size.x && dirty[0].h == shown.size.y;
    if (!software || whole || window == nullptr) {
      SDL_RenderPresent(renderer);
      return;
    }
    SDL_RenderFlush(renderer);
    if (SDL_UpdateWindowSurfaceRects(window, dirty.data(), static_cast<int>(dirty.size())) != 0)
      SDL_RenderPresent(renderer);
  }

  // Starts (or continues) a batch with `texture` and returns the index of its first new vertex.
  int reserve(SDL_Texture* texture, bool opaque = false) {
    opaque = opaque && texture == nullptr;
    if (texture != batchTexture || opaque != batchOpaque) {
      flush();
      batchTexture = texture;
      batchOpaque = opaque;
    }
    // Keep index values and buffers bounded; a very large frame just flushes more often.
    if (vertices.size() > 60000) flush();
    return static_cast<int>(vertices.size());
  }

  void vertex(glm::vec2 p, Rgba c, glm::vec2 uv = {0.0f, 0.0f}) {
    vertices.push_back(SDL_Vertex{{p.x, p.y}, toSdl(c), {uv.x, uv.y}});
  }
  void triangle(int a, int b, int c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
  void quad(SDL_Texture* texture, const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], Rgba c) {
    const int base = reserve(texture);
    for (int i = 0; i < 4; ++i) vertex(p[i], c, uv[i]);
    triangle(base, base + 1, base + 2);
    triangle(base, base + 2, base + 3);
  }
  void rect(SDL_Texture* texture, const Rect& r, Rect uv, Rgba c) {
    const glm::vec2 p[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    const glm::vec2 t[4] = {
        {uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    quad(texture, p, t, c);
  }
  // A fan of `segments` triangles around `centre` between two angles.
  void arc(glm::vec2 centre, float radius, float from, float to, int segments, Rgba c) {
    const int base = reserve(nullptr);
    vertex(centre, c);
    for (int i = 0; i <= segments; ++i) {
      const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
      vertex(centre + radius * glm::vec2(std::cos(a), std::sin(a)), c);
      if (i > 0) triangle(base, base + i, base + i + 1);
    }
  }
  const Texture* texture(TextureId id) const {
    const auto i = static_cast<std::size_t>(id);
    return id != TextureId::none && i < textures.size() && textures[i].texture != nullptr ? &textures[i]
                                                                                          : nullptr;
  }

  TextureId add(Texture t) {
    if (!freeTextures.empty()) {
      const std::size_t i = freeTextures.back();
      freeTextures.pop_back();
      textures[i] = std::move(t);
      return static_cast<TextureId>(i);
    }
    textures.push_back(std::move(t));
    return static_cast<TextureId>(textures.size() - 1);
  }

  // Drops the least recently used derived pictures while over budget; between frames only, so that
  // no id handed out this frame goes stale, and never one the last frame drew (it will be again).
  void trimCache() {
    while (const std::optional<std::uint32_t> slot = budget.victim(frame)) {
      Texture& t = textures[*slot];
      cache.erase(t.key);
      budget.remove(*slot);
      destroyed.push_back(t.texture);
      SDL_DestroyTexture(t.texture);
      t = Texture{};
      freeTextures.push_back(*slot);
    }
  }
};

Renderer::Renderer(platform::Window& window, const RendererOptions& options)
    : impl_(std::make_unique<Impl>(options.cacheBytes)) {
  std::string driver = options.driver;
  if (driver.empty())
    if (const char* env = std::getenv("DEEPHAUL_RENDER_DRIVER"); env != nullptr) driver = env;
  if (!driver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
  // The software renderer presents its pixels straight to the window (X shared memory); letting
  // SDL upload them through OpenGL costs more than the drawing on machines without a GPU.
  if (driver == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Uint32 flags = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  impl_->renderer = SDL_CreateRenderer(platform::sdlWindow(window), -1, flags);
  if (impl_->renderer == nullptr && !driver.empty()) {
    log::warning("renderer: driver '{}' failed ({}), using SDL's default", driver, SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    impl_->renderer = SDL_CreateRenderer(platform::sdlWindow(window), -1, flags);
  }
  if (impl_->renderer == nullptr)
    throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(impl_->renderer, &info);
  // Without a GPU (a virtual display, a remote desktop) OpenGL is Mesa drawing on the processor,
  // and it costs several times what SDL's own software renderer does for the same frame. Unless a
  // driver was asked for, the software renderer then takes over.
  if (driver.empty() && info.name != nullptr && std::string_view(info.name).starts_with("opengl")) {
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* raw = getString != nullptr ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    const std::string gl = raw != nullptr ? reinterpret_cast<const char*>(raw) : "";
    if (gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
        gl.find("Software Rasterizer") != std::string::npos) {
      // A window holds one renderer at a time: the OpenGL one goes first.
      SDL_DestroyRenderer(impl_->renderer);
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
      impl_->renderer = SDL_CreateRenderer(platform::sdlWindow(window), -1, flags);
      if (impl_->renderer != nullptr) {
        log::message("renderer: OpenGL draws on the processor here ({}); using the software renderer", gl);
      } else {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        impl_->renderer = SDL_CreateRenderer(platform::sdlWindow(window), -1, flags);
        if (impl_->renderer == nullptr)
          throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
      }
      SDL_GetRendererInfo(impl_->renderer, &info);
    }
  }
  driverName_ = info.name != nullptr ? info.name : "?";
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  impl_->window = platform::sdlWindow(window);
  impl_->software = driverName_ == "software";
  impl_->partialRedraw = options.partialRedraw;
  SDL_AddEventWatch(&Impl::watchWindow, impl_.get());
  SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
  impl_->text = std::make_unique<TextCache>(impl_->renderer, textCacheBudget, options.textCacheBytes);
  impl_->vertices.reserve(8192);
  impl_->indices.reserve(16384);
}

Renderer::~Renderer() {
  SDL_DelEventWatch(&Impl::watchWindow, impl_.get());
  impl_->text.reset();
  for (auto& t : impl_->textures) SDL_DestroyTexture(t.texture);
  SDL_DestroyRenderer(impl_->renderer);
}

glm::ivec2 Renderer::size() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return {w, h};
}

void Renderer::beginFrame(Rgba clear) {
  // A frame begun over one never shown (or read) replaces it: the window still holds `shown`.
  impl_->vertices.clear();
  impl_->indices.clear();
  impl_->batchTexture = nullptr;
  impl_->batchOpaque = false;
  impl_->current.reset();
  impl_->trimCache();
  ++impl_->frame;
  impl_->cacheMade = 0;
  impl_->madePixels = 0;
  stats_.batches = 0;
  impl_->batches = 0;
  impl_->text->beginFrame(impl_->frame);
  impl_->clips.clear();
  impl_->current.clear = clear;
  impl_->current.size = size();
  impl_->realized = false;
}

void Renderer::present() {
  impl_->realize();
  stats_.batches = impl_->batches;
  stats_.textTextures = impl_->text->size();
  stats_.textRasterised = impl_->text->rasterised;
  stats_.textBytes = impl_->text->bytes();
  stats_.cachedTextures = impl_->cache.size();
  stats_.cachedBytes = impl_->budget.bytes();
  stats_.cacheMade = impl_->cacheMade;
  stats_.redrawnPixels = impl_->redrawnPixels;
  Impl::Trace& trace = impl_->trace;
  ++trace.frames;
  trace.redrawn += impl_->redrawnPixels;
  trace.rectangles += impl_->redrawnPixels > 0 ? impl_->dirty.size() : 0;
  trace.made += impl_->cacheMade;
  trace.madePixels += impl_->madePixels;
  trace.texts += impl_->text->rasterised;
  if (trace.frames == 600) {
    log::debug("renderer: {} frames: {} pixels redrawn a frame in {:.1f} rectangles; {} pictures made "
               "({} pixels), {} texts rasterised",
               trace.frames, trace.redrawn / trace.frames,
               static_cast<double>(trace.rectangles) / static_cast<double>(trace.frames), trace.made,
               trace.madePixels, trace.texts);
    trace = {};
  }
  impl_->show();
}

void Renderer::invalidate() {
  impl_->exposed = true;
}

void Renderer::fillRect(const Rect& r, Rgba c) {
  if (c.a == 0 || r.w <= 0 || r.h <= 0) return;
  impl_->rect(nullptr, r, {}, c);
}

void Renderer::fillRectOpaque(const Rect& r, Rgba c) {
  if (r.w <= 0 || r.h <= 0) return;
  impl_->fill(SDL_FRect{r.x, r.y, r.w, r.h}, c);
}

void Renderer::fillRectGradient(const Rect& r, Rgba top, Rgba bottom) {
  const int base = impl_->reserve(nullptr);
  impl_->vertex({r.x, r.y}, top);
  impl_->vertex({r.x + r.w, r.y}, top);
  impl_->vertex({r.x + r.w, r.y + r.h}, bottom);
  impl_->vertex({r.x, r.y + r.h}, bottom);
  impl_->triangle(base, base + 1, base + 2);
  impl_->triangle(base, base + 2, base + 3);
}

void Renderer::fillRoundedRect(const Rect& r, float radius, Rgba c) {
  if (c.a == 0 || r.w <= 0 || r.h <= 0) return;
  const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  const int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
  const int rad = std::min({static_cast<int>(std::lround(radius)), (x1 - x0) / 2, (y1 - y0) / 2, 512});
  if (rad < 1) return fillRect(r, c);
  // Four corners cut from one cached anti-aliased disc and three plain rectangles: copies and fills
  // only (no triangles), and nothing new to make when a bar's width changes every frame.
  // The colour is baked into the disc: screens use few, and untinted copies are the fast path.
  const TextureId disc = cached(keyOf({1, static_cast<std::uint64_t>(rad), rgbOf(c), c.a}), [&] {
    Image img = roundedRectImage(2 * rad, 2 * rad, static_cast<float>(rad));
    tint(img, c);
    return img;
  });
  const Impl::Texture* t = impl_->texture(disc);
  const float fx0 = float(x0), fy0 = float(y0), fx1 = float(x1), fy1 = float(y1), fr = float(rad);
  constexpr Rgba white{255, 255, 255, 255};
  impl_->rect(t->texture, {fx0, fy0, fr, fr}, {0.0f, 0.0f, 0.5f, 0.5f}, white);
  impl_->rect(t->texture, {fx1 - fr, fy0, fr, fr}, {0.5f, 0.0f, 0.5f, 0.5f}, white);
  impl_->rect(t->texture, {fx0, fy1 - fr, fr, fr}, {0.0f, 0.5f, 0.5f, 0.5f}, white);
  impl_->rect(t->texture, {fx1 - fr, fy1 - fr, fr, fr}, {0.5f, 0.5f, 0.5f, 0.5f}, white);
  fillRect({fx0 + fr, fy0, fx1 - fx0 - 2 * fr, fy1 - fy0}, c);
  fillRect({fx0, fy0 + fr, fr, fy1 - fy0 - 2 * fr}, c);
  fillRect({fx1 - fr, fy0 + fr, fr, fy1 - fy0 - 2 * fr}, c);
}

void Renderer::strokeRoundedRect(const Rect& r, float radius, float thickness, Rgba c) {
  if (c.a == 0 || r.w <= 0 || r.h <= 0) return;
  radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
  const int n = std::max(2, segmentsFor(radius) / 4);
  glm::vec2 pts[4 * 17];
  int count = 0;
  const glm::vec2 centres[4] = {{r.x + r.w - radius, r.y + radius},
                                {r.x + r.w - radius, r.y + r.h - radius},
                                {r.x + radius, r.y + r.h - radius},
                                {r.x + radius, r.y + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    const float start = -0.5f * pi + corner * 0.5f * pi;
    for (int i = 0; i <= std::min(n, 16); ++i) {
      const float a = start + 0.5f * pi * static_cast<float>(i) / static_cast<float>(std::min(n, 16));
      pts[count++] = centres[corner] + radius * glm::vec2(std::cos(a), std::sin(a));
    }
  }
  drawPolyline({pts, static_cast<std::size_t>(count)}, true, thickness, c);
}

void Renderer::fillCircle(glm::vec2 centre, float radius, Rgba c) {
  if (c.a == 0 || radius <= 0.0f) return;
  if (radius > 1024.0f) return impl_->arc(centre, radius, 0.0f, 2.0f * pi, segmentsFor(radius), c);
  const int halfPixels = std::max(1, static_cast<int>(std::lround(radius * 2.0f)));
  const int size = (halfPixels + 1) / 2 * 2 + 2;
  const TextureId id = cached(keyOf({2, static_cast<std::uint64_t>(halfPixels)}), [&] {
    const float rad = static_cast<float>(halfPixels) * 0.5f;
    return roundedRectImage(size, size, rad);
  });
  const float half = static_cast<float>(size) * 0.5f;
  drawTextureAt(id, {std::round(centre.x - half), std::round(centre.y - half)}, c);
}

void Renderer::fillConvex(std::span<const glm::vec2> points, Rgba c) {
  if (c.a == 0 || points.size() < 3) return;
  const int base = impl_->reserve(nullptr, c.a == 255);
  for (glm::vec2 p : points) impl_->vertex(p, c);
  // A zig-zag strip from both ends rather than a fan from one corner: SDL's software renderer tests
  // every pixel of each triangle's bounding box, and thin slices waste far less of it.
  int l = 0, r = static_cast<int>(points.size()) - 1;
  bool left = true;
  while (r - l >= 2) {
    if (left) {
      impl_->triangle(base + l, base + l + 1, base + r);
      ++l;
    } else {
      impl_->triangle(base + l, base + r - 1, base + r);
      --r;
    }
    left = !left;
  }
}

void Renderer::fillTriangles(std::span<const glm::vec2> points, std::span<const int> indices, Rgba c) {
  if (c.a == 0 || indices.size() < 3) return;
  const int base = impl_->reserve(nullptr, c.a == 255);
  for (glm::vec2 p : points) impl_->vertex(p, c);
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    impl_->triangle(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
}

void Renderer::fillTriangles(std::span<const glm::vec2> points, std::span<const Rgba> colours,
                             std::span<const int> indices) {
  if (indices.size() < 3 || colours.size() < points.size()) return;
  bool opaque = true;
  for (std::size_t i = 0; i < points.size() && opaque; ++i) opaque = colours[i].a == 255;
  const int base = impl_->reserve(nullptr, opaque);
  for (std::size_t i = 0; i < points.size(); ++i) impl_->vertex(points[i], colours[i]);
  const int count = static_cast<int>(points.size());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    impl_->triangle(base + a, base + b, base + c);
  }
}

void Renderer::drawLine(glm::vec2 a, glm::vec2 b, float thickness, Rgba c) {
  const glm::vec2 d = b - a;
  const float len = glm::length(d);
  if (c.a == 0 || len < 1e-4f) return;
  const glm::vec2 unit = glm::vec2(-d.y, d.x) / len;
  if (thickness <= 4.5f) {
    // Thin lines as one to four pixel-wide lines side by side: SDL's software renderer fills a
    // triangle by testing every pixel of its bounding box, which for a long diagonal is most of it.
    impl_->flush();
    const int n = std::clamp(static_cast<int>(std::lround(thickness)), 1, 4);
    for (int i = 0; i < n; ++i) {
      const glm::vec2 o = unit * (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f);
      impl_->line(a + o, b + o, c);
    }
    return;
  }
  const glm::vec2 n = unit * (thickness * 0.5f);
  const glm::vec2 p[4] = {a + n, b + n, b - n, a - n};
  const int base = impl_->reserve(nullptr, c.a == 255);
  for (const glm::vec2& q : p) impl_->vertex(q, c);
  impl_->triangle(base, base + 1, base + 2);
  impl_->triangle(base, base + 2, base + 3);
}

void Renderer::drawPolyline(std::span<const glm::vec2> points, bool closed, float thickness, Rgba c) {
  const std::size_t n = points.size();
  if (n < 2 || c.a == 0) return;
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) drawLine(points[i], points[(i + 1) % n], thickness, c);
}

TextureId Renderer::loadTexture(const std::filesystem::path& png) {
  return createTexture(readPng(png));
}

TextureId Renderer::createTexture(const Image& image) {
  if (image.empty()) return TextureId::none;
  SDL_Texture* t = upload(impl_->renderer, image, impl_->scratch);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  Impl::Texture entry;
  entry.texture = t;
  entry.w = image.width;
  entry.h = image.height;
  entry.pixels = image;
  return impl_->add(std::move(entry));
}

TextureId Renderer::findCached(std::uint64_t key) {
  const auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return TextureId::none;
  impl_->budget.touch(static_cast<std::uint32_t>(it->second), impl_->frame);
  return static_cast<TextureId>(it->second);
}

TextureId Renderer::storeCached(std::uint64_t key, const Image& image) {
  if (image.empty()) return TextureId::none;
  SDL_Texture* t = upload(impl_->renderer, image, impl_->scratch);
  // Wholly opaque pictures (the sea) are copied without blending: the cheapest draw there is.
  bool opaque = true;
  for (std::size_t i = 3; i < image.pixels.size() && opaque; i += 4) opaque = image.pixels[i] == 255;
  SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  Impl::Texture entry;
  entry.texture = t;
  entry.w = image.width;
  entry.h = image.height;
  entry.key = key;
  entry.derived = true;
  const TextureId id = impl_->add(std::move(entry));
  impl_->cache[key] = static_cast<std::size_t>(id);
  impl_->budget.add(static_cast<std::uint32_t>(id), image.pixels.size(), impl_->frame);
  ++impl_->cacheMade;
  impl_->madePixels += image.pixels.size() / 4;
  return id;
}

const Image* Renderer::pixels(TextureId id) const {
  const Impl::Texture* t = impl_->texture(id);
  return t != nullptr && !t->pixels.empty() ? &t->pixels : nullptr;
}

void Renderer::drawTextureAt(TextureId id, glm::vec2 topLeft, Rgba tint) {
  const Impl::Texture* t = impl_->texture(id);
  if (t == nullptr || tint.a == 0) return;
  impl_->rect(t->texture, {std::round(topLeft.x), std::round(topLeft.y), float(t->w), float(t->h)},
              {0, 0, 1, 1}, tint);
}

void Renderer::drawTextureScaled(TextureId id, const Rect& dst, Rgba tint) {
  const Impl::Texture* t = impl_->texture(id);
  if (t == nullptr || tint.a == 0 || dst.w <= 0 || dst.h <= 0) return;
  const int x = static_cast<int>(std::lround(dst.x)), y = static_cast<int>(std::lround(dst.y));
  const int w = static_cast<int>(std::lround(dst.x + dst.w)) - x,
            h = static_cast<int>(std::lround(dst.y + dst.h)) - y;
  if (w <= 0 || h <= 0) return;
  if ((w == t->w && h == t->h) || t->pixels.empty() || w > 2048 || h > 2048) {
    impl_->rect(t->texture, {float(x), float(y), float(w), float(h)}, {0, 0, 1, 1}, tint);
    return;
  }
  const Image& source = t->pixels;
  const TextureId scaled = cached(keyOf({3, static_cast<std::uint64_t>(id), static_cast<std::uint64_t>(w),
                                         static_cast<std::uint64_t>(h)}),
                                  [&] { return resample(source, w, h); });
  drawTextureAt(scaled, {float(x), float(y)}, tint);
}

glm::ivec2 Renderer::textureSize(TextureId id) const {
  const Impl::Texture* t = impl_->texture(id);
  return t != nullptr ? glm::ivec2{t->w, t->h} : glm::ivec2{0, 0};
}

void Renderer::drawTexture(TextureId id, const Rect& dst, Rgba tint) {
  drawTexturePart(id, dst, {0, 0, 1, 1}, tint);
}

void Renderer::drawTexturePart(TextureId id, const Rect& dst, Rect uv, Rgba tint) {
  const Impl::Texture* t = impl_->texture(id);
  if (t == nullptr || tint.a == 0 || dst.w <= 0 || dst.h <= 0) return;
  impl_->rect(t->texture, dst, uv, tint);
}

void Renderer::drawTextureRotated(TextureId id, glm::vec2 centre, glm::vec2 size, float radians, Rgba tint) {
  const glm::vec2 ax = glm::vec2(std::cos(radians), std::sin(radians)) * (size.x * 0.5f);
  const glm::vec2 ay = glm::vec2(-std::sin(radians), std::cos(radians)) * (size.y * 0.5f);
  const glm::vec2 corners[4] = {centre - ax - ay, centre + ax - ay, centre + ax + ay, centre - ax + ay};
  drawTextureQuad(id, corners, tint);
}

void Renderer::drawTextureQuad(TextureId id, const glm::vec2 (&corners)[4], Rgba tint) {
  const Impl::Texture* t = impl_->texture(id);
  if (t == nullptr || tint.a == 0) return;
  static constexpr glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  impl_->quad(t->texture, corners, uv, tint);
}

void Renderer::fillTexturedFan(TextureId id, std::span<const glm::vec2> points,
                               std::span<const glm::vec2> uvs, Rgba tint) {
  const Impl::Texture* t = impl_->texture(id);
  if (tint.a == 0 || points.size() < 3 || uvs.size() < points.size()) return;
  const int base = impl_->reserve(t != nullptr ? t->texture : nullptr);
  for (std::size_t i = 0; i < points.size(); ++i) impl_->vertex(points[i], tint, uvs[i]);
  for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) impl_->triangle(base, base + i, base + i + 1);
}

void Renderer::drawNineSlice(TextureId id, const Rect& dst, float border, float scale, Rgba tint) {
  const Impl::Texture* t = impl_->texture(id);
  if (t == nullptr || tint.a == 0 || dst.w <= 0 || dst.h <= 0) return;
  // Whole pixels: the picture is composed at its exact size and copied without scaling.
  const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
  const int w = static_cast<int>(std::lround(dst.x + dst.w)) - x0,
            h = static_cast<int>(std::lround(dst.y + dst.h)) - y0;
  if (w <= 0 || h <= 0) return;
  const int bb = static_cast<int>(
      std::lround(std::min({border * scale, static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f})));
  if (t->pixels.empty() || w > 4096 || h > 4096) {
    impl_->rect(t->texture, {float(x0), float(y0), float(w), float(h)}, {0, 0, 1, 1}, tint);
    return;
  }
  const Image& source = t->pixels;
  const int b = static_cast<int>(std::lround(border));
  // The tint is part of the picture: an untinted copy takes the blitter's fast path, and screens
  // use few panel colours.
  const TextureId sliced = cached(
      keyOf({4, static_cast<std::uint64_t>(id), static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h),
             static_cast<std::uint64_t>(bb), static_cast<std::uint64_t>(b),
             static_cast<std::uint64_t>(tint.r) << 24 | static_cast<std::uint64_t>(tint.g) << 16 |
                 static_cast<std::uint64_t>(tint.b) << 8 | tint.a}),
      [&] {
        Image img = nineSlice(source, w, h, static_cast<float>(b), static_cast<float>(bb));
        render::tint(img, tint);
        return img;
      });
  drawTextureAt(sliced, {float(x0), float(y0)});
}

bool Renderer::glyphsProvided(std::string_view text, const TextStyle& style) {
  return impl_->text->provides(text, style.bold, clampPx(style.size));
}

float Renderer::lineHeight(const TextStyle& style) {
  return static_cast<float>(impl_->text->lineSkip(style.bold, clampPx(style.size)));
}

glm::vec2 Renderer::measureText(std::string_view text, const TextStyle& style) {
  const int px = clampPx(style.size);
  const float skip = lineHeight(style);
  glm::vec2 size{0.0f, 0.0f};
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    size.x = std::max(size.x, static_cast<float>(impl_->text->measure(line, style.bold, px).x));
    size.y += skip;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return size;
}

void Renderer::drawText(std::string_view text, const TextStyle& style, glm::vec2 topLeft, Rgba colour) {
  if (text.empty() || colour.a == 0) return;
  const int px = clampPx(style.size);
  const int outline = style.outline > 0.0f ? std::max(1, static_cast<int>(std::lround(style.outline))) : 0;
  const float skip = lineHeight(style);
  std::size_t start = 0;
  float y = topLeft.y;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    const float x = std::round(topLeft.x);
    const float yy = std::round(y);
    if (outline > 0 && style.outlineColor.a > 0) {
      const Rgba oc = style.outlineColor.withAlpha(colour.a / 255.0f);
      if (const TextCache::Entry* e = impl_->text->get(line, style.bold, px, outline, rgbOf(oc)))
        impl_->rect(e->texture, {x - outline, yy - outline + float(e->dy), float(e->w), float(e->h)},
                    {0, 0, 1, 1}, {255, 255, 255, oc.a});
    }
    if (const TextCache::Entry* e = impl_->text->get(line, style.bold, px, 0, rgbOf(colour)))
      impl_->rect(e->texture, {x, yy + float(e->dy), float(e->w), float(e->h)}, {0, 0, 1, 1},
                  {255, 255, 255, colour.a});
    if (end == std::string_view::npos) break;
    start = end + 1;
    y += skip;
  }
}

void Renderer::pushClip(const Rect& r) {
  impl_->flush();
  SDL_Rect rect{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                static_cast<int>(std::ceil(r.w)), static_cast<int>(std::ceil(r.h))};
  if (!impl_->clips.empty()) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&rect, &impl_->clips.back(), &out)) out = {rect.x, rect.y, 0, 0};
    rect = out;
  }
  impl_->clips.push_back(rect);
}

void Renderer::popClip() {
  impl_->flush();
  if (!impl_->clips.empty()) impl_->clips.pop_back();
}

Image Renderer::readPixels() {
  impl_->realize();
  const glm::ivec2 s = size();
  Image image(s.x, s.y);
  if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, image.pixels.data(),
                           s.x * 4) != 0)
    throw std::runtime_error(std::string("cannot read the frame: ") + SDL_GetError());
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

void Renderer::saveScreenshot(const std::filesystem::path& png) {
  writePng(png, readPixels());
}

}  // namespace dh::render
