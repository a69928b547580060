#pragma once
// Engine-internal: rasterised texts as SDL textures, least recently used first out. Texts are
// rendered in their colour (screens use few), so that drawing them is an untinted copy: the
// software blitter's fast path; only the opacity is applied when drawn.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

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

  TextCache(SDL_Renderer* renderer, std::size_t capacity);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of a single line (no line breaks); nullptr for an empty text or a missing font.
  const Entry* get(std::string_view text, bool bold, int px, int outline, std::uint32_t rgb = 0xffffff);
  [[nodiscard]] glm::ivec2 measure(std::string_view text, bool bold, int px);
  [[nodiscard]] int lineSkip(bool bold, int px);
  // Whether the main font or the fallback font has a glyph for every character of the text.
  [[nodiscard]] bool provides(std::string_view text, bool bold, int px);

  [[nodiscard]] std::size_t size() const { return lru_.size(); }
  std::size_t rasterised = 0;  // counter the renderer reads and resets per frame

 private:
  TTF_Font* font(bool bold, int px, int outline);
  // The font for Japanese, Korean and other glyphs the main font lacks (nullptr when missing).
  TTF_Font* fallback(bool bold, int px, int outline);
  // The main font, unless it lacks a glyph of the text that the fallback font has.
  TTF_Font* fontFor(std::string_view text, bool bold, int px, int outline, int* dy = nullptr);

  SDL_Renderer* renderer_;
  std::size_t capacity_;
  std::list<Entry> lru_;  // most recently used first
  std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index_;
  std::unordered_map<std::uint64_t, glm::ivec2> measures_;
  std::unordered_map<std::uint32_t, TTF_Font*> fonts_;
  std::unordered_map<std::uint32_t, TTF_Font*> fallbacks_;
  bool ttfStarted_ = false;
};

}  // namespace dh::render
