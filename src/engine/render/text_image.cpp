/*
 * Turns a line of text into an RGBA picture with SDL_ttf and lays one picture over another by
 * alpha, all in memory. textImage gets its TTF_Font from one shared shelf, which opens a font on
 * the first request for a size and weight and then keeps it. The glyphs are rendered, converted to
 * a fixed byte order and copied pixel by pixel into an Image, which blend can composite onto a
 * larger one. A failure at a step along the way gives an empty Image.
 */
#include "engine/render/text_image.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace dh::render {

namespace {

std::string fontFile(bool bold) {
  std::string dir = "/usr/share/fonts/truetype/dejavu";
  if (const char* env = std::getenv("DEEPHAUL_FONT_DIR"); env != nullptr && *env != '\0') dir = env;
  return dir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

// Fonts stay open until the process ends: the tools draw a few hundred labels in a handful of sizes.
class FontShelf {
 public:
  // started_ is true only when this object brought SDL_ttf up, so the destructor does not shut
  // down a library that something else started.
  FontShelf() : started_(TTF_WasInit() == 0 && TTF_Init() == 0) {}
  ~FontShelf() {
    for (auto& [key, f] : fonts_)
      if (f != nullptr) TTF_CloseFont(f);
    if (started_) TTF_Quit();
  }
  FontShelf(const FontShelf&) = delete;
  FontShelf& operator=(const FontShelf&) = delete;

  TTF_Font* get(int px, bool bold) {
    if (TTF_WasInit() == 0) return nullptr;
    // The slot is made before the font is opened, so a failed open stays null and is not tried
    // again.
    auto [it, added] = fonts_.try_emplace({px, bold}, nullptr);
    if (added) it->second = TTF_OpenFont(fontFile(bold).c_str(), px);
    return it->second;
  }

 private:
  bool started_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

TTF_Font* font(int px, bool bold) {
  static FontShelf shelf;
  return shelf.get(px, bold);
}

}  // namespace

Image textImage(std::string_view text, int px, Rgba colour, bool bold) {
  if (text.empty() || px <= 0) return {};
  TTF_Font* f = font(px, bold);
  if (f == nullptr) return {};
  const std::string copy(text);
  SDL_Surface* rendered =
      TTF_RenderUTF8_Blended(f, copy.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255});
  if (rendered == nullptr) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (rgba == nullptr) return {};
  Image image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are stepped by pitch, not w * 4, because SDL may pad them.
    const auto* row =
        static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      const std::uint8_t* p = row + x * 4;
      // Glyph coverage times the colour's alpha: 128 with colour.a 127 gives 128 * 127 / 255 = 63.
      image.set(x, y, {p[0], p[1], p[2], static_cast<std::uint8_t>(p[3] * colour.a / 255)});
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

void blend(Image& target, const Image& picture, int x, int y) {
  for (int py = 0; py < picture.height; ++py) {
    const int ty = y + py;
    if (ty < 0 || ty >= target.height) continue;
    for (int px = 0; px < picture.width; ++px) {
      const int tx = x + px;
      if (tx < 0 || tx >= target.width) continue;
      const Rgba s = picture.at(px, py);
      if (s.a == 0) continue;
      const Rgba d = target.at(tx, ty);
      const float a = s.a / 255.0f;
      const float da = d.a / 255.0f;
      // Half-opaque over half-opaque gives 0.5 + 0.5 * 0.5 = 0.75; mix divides by it to return to
      // straight alpha.
      const float out = a + da * (1.0f - a);
      auto mix = [&](std::uint8_t sc, std::uint8_t dc) {
        return static_cast<std::uint8_t>(out <= 0.0f ? 0.0f : (sc * a + dc * da * (1.0f - a)) / out + 0.5f);
      };
      target.set(
          tx, ty,
          {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<std::uint8_t>(out * 255.0f + 0.5f)});
    }
  }
}

}  // namespace dh::render
