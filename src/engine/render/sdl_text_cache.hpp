#pragma once
// Engine-internal: rasterised texts as SDL textures, least recently used first out (by count and
// by bytes; never one drawn in the current frame). Texts are rendered in their colour (screens use
// few), so that drawing them is an untinted copy: the software blitter's fast path; only the
// opacity is applied when drawn. Fonts are opened once per face, size and outline, and the least
// recently used are closed past `maxOpenFonts` (a window resized through many sizes opens many).
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/lru_budget.hpp"

namespace dh::render {

class TextCache {
 public:
  struct Entry {
    std::uint64_t key = 0;
    std::string text;
    int px = 0;
    int outline = 0;
    bool bold = false;
    std::uint32_t rgb = 0;
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    int dy = 0;  // drawn this far lower, so that a fallback font's baseline meets the main font's
  };

  static constexpr std::size_t maxOpenFonts = 64;

  TextCache(SDL_Renderer* renderer, std::size_t capacity, std::size_t maxBytes);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of a single line (no line breaks); nullptr for an empty text or a missing font.
  const Entry* get(std::string_view text, bool bold, int px, int outline, std::uint32_t rgb = 0xffffff);
  [[nodiscard]] glm::ivec2 measure(std::string_view text, bool bold, int px);
  [[nodiscard]] int lineSkip(bool bold, int px);
  // Whether the main font or the fallback font has a glyph for every character of the text.
  [[nodiscard]] bool provides(std::string_view text, bool bold, int px);

  // Starts frame `frame` (increasing): texts got from now on are kept until the next one starts.
  void beginFrame(std::int64_t frame) {
    frame_ = frame;
    rasterised = 0;
  }
  [[nodiscard]] std::size_t size() const { return budget_.size(); }
  [[nodiscard]] std::size_t bytes() const { return budget_.bytes(); }
  [[nodiscard]] std::size_t openFonts() const { return fonts_.size() + fallbacks_.size(); }
  std::size_t rasterised = 0;  // texts rasterised since beginFrame
  std::uint64_t textureChanges = 0;  // textures made or destroyed, ever
  // Textures destroyed since the renderer last took the list: a new texture may come at the address
  // of one of them, so the frame on the screen cannot be trusted where it drew them.
  std::vector<SDL_Texture*> destroyed;

 private:
  struct OpenFont {
    TTF_Font* font = nullptr;  // nullptr: the file could not be opened (not tried again)
    std::int64_t lastUsed = 0;
  };
  using FontTable = std::unordered_map<std::uint32_t, OpenFont>;
  TTF_Font* open(FontTable& table, std::uint32_t key, const std::string& path, int px, int outline,
                 bool isFallback);
  TTF_Font* font(bool bold, int px, int outline);
  // The font for Japanese, Korean and other glyphs the main font lacks (nullptr when missing).
  TTF_Font* fallback(bool bold, int px, int outline);
  // The main font, unless it lacks a glyph of the text that the fallback font has.
  TTF_Font* fontFor(std::string_view text, bool bold, int px, int outline, int* dy = nullptr);

  void drop(std::uint32_t slot);

  SDL_Renderer* renderer_;
  LruBudget budget_;
  std::vector<Entry> entries_;  // by slot; a free slot has no texture
  std::vector<std::uint32_t> freeSlots_;
  std::unordered_map<std::uint64_t, std::uint32_t> index_;
  std::unordered_map<std::uint64_t, glm::ivec2> measures_;
  std::unordered_map<std::uint32_t, int> lineSkips_;  // at most 2 x 253 sizes
  FontTable fonts_;
  FontTable fallbacks_;
  std::int64_t frame_ = 0;
  std::int64_t fontUses_ = 0;  // a clock for the fonts' least recently used order
  bool ttfStarted_ = false;
};

}  // namespace dh::render
