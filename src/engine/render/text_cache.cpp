#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"
#include "engine/render/sdl_text_cache.hpp"

namespace dh::render {

namespace {

std::uint64_t hashText(std::string_view text, bool bold, int px, int outline) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  h = (h ^ static_cast<std::uint64_t>(px)) * 1099511628211ull;
  h = (h ^ static_cast<std::uint64_t>(outline + 1000 * (bold ? 1 : 0))) * 1099511628211ull;
  return h;
}

std::string fontPath(bool bold) {
  std::string dir = "/usr/share/fonts/truetype/dejavu";
  if (const char* env = std::getenv("DEEPHAUL_FONT_DIR"); env != nullptr && *env != '\0') dir = env;
  return dir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

std::string fallbackPath(bool bold) {
  if (const char* env = std::getenv("DEEPHAUL_CJK_FONT"); env != nullptr && *env != '\0') return env;
  return bold ? "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
              : "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
}

std::uint32_t fontKey(bool bold, int px, int outline) {
  return static_cast<std::uint32_t>(px) | (static_cast<std::uint32_t>(outline) << 12) |
         (bold ? 1u << 24 : 0u);
}

// The next code point of UTF-8 text (U+FFFD for a broken sequence); advances `i`.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
  std::uint32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0fu : extra == 1 ? c & 0x1fu : c;
  if (c >= 0x80 && extra == 0) return 0xfffd;
  for (; extra > 0; --extra) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return 0xfffd;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3fu);
  }
  return cp;
}

bool fontHasAll(TTF_Font* f, std::string_view text) {
  if (f == nullptr) return false;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t cp = nextCodePoint(text, i);
    if (cp == '\n' || cp == '\r' || cp == '\t') continue;
    if (TTF_GlyphIsProvided32(f, cp) == 0) return false;
  }
  return true;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::size_t capacity)
    : renderer_(renderer), capacity_(capacity) {
  if (TTF_Init() == 0) {
    ttfStarted_ = true;
  } else {
    log::error("text: cannot start the font engine: {}", TTF_GetError());
  }
  index_.reserve(capacity * 2);
}

TextCache::~TextCache() {
  for (Entry& e : lru_) SDL_DestroyTexture(e.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  for (auto& [key, f] : fallbacks_)
    if (f != nullptr) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextCache::font(bool bold, int px, int outline) {
  const std::uint32_t key = fontKey(bold, px, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (!ttfStarted_) return nullptr;
  TTF_Font* f = TTF_OpenFont(fontPath(bold).c_str(), px);
  if (f == nullptr) {
    log::error("text: cannot open {}: {}", fontPath(bold), TTF_GetError());
  } else {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(f, outline);
  }
  fonts_.emplace(key, f);
  return f;
}

TTF_Font* TextCache::fallback(bool bold, int px, int outline) {
  const std::uint32_t key = fontKey(bold, px, outline);
  if (auto it = fallbacks_.find(key); it != fallbacks_.end()) return it->second;
  if (!ttfStarted_) return nullptr;
  TTF_Font* f = TTF_OpenFont(fallbackPath(bold).c_str(), px);
  static bool reported = false;
  if (f == nullptr && !reported) {
    // Said once: texts in Latin script draw as before.
    reported = true;
    log::warning("text: no fallback font at {} ({}); Japanese and Korean cannot be drawn", fallbackPath(bold),
                 TTF_GetError());
  }
  if (f != nullptr) {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(f, outline);
  }
  fallbacks_.emplace(key, f);
  return f;
}

TTF_Font* TextCache::fontFor(std::string_view text, bool bold, int px, int outline, int* dy) {
  if (dy != nullptr) *dy = 0;
  TTF_Font* main = font(bold, px, outline);
  if (main == nullptr || fontHasAll(main, text)) return main;
  // The whole text in one font: mixing fonts within a line would break its spacing and kerning.
  TTF_Font* other = fallback(bold, px, outline);
  if (other == nullptr || !fontHasAll(other, text)) return main;
  if (dy != nullptr) *dy = TTF_FontAscent(main) - TTF_FontAscent(other);
  return other;
}

bool TextCache::provides(std::string_view text, bool bold, int px) {
  TTF_Font* main = font(bold, px, 0);
  TTF_Font* other = fallback(bold, px, 0);
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t cp = nextCodePoint(text, i);
    if (cp == '\n' || cp == '\r' || cp == '\t') continue;
    const bool inMain = main != nullptr && TTF_GlyphIsProvided32(main, cp) != 0;
    const bool inOther = other != nullptr && TTF_GlyphIsProvided32(other, cp) != 0;
    if (!inMain && !inOther) return false;
  }
  return true;
}

int TextCache::lineSkip(bool bold, int px) {
  TTF_Font* f = font(bold, px, 0);
  return f != nullptr ? TTF_FontLineSkip(f) : px;
}

glm::ivec2 TextCache::measure(std::string_view text, bool bold, int px) {
  if (text.empty()) return {0, lineSkip(bold, px)};
  const std::uint64_t key = hashText(text, bold, px, -1);
  if (auto it = measures_.find(key); it != measures_.end()) return it->second;
  TTF_Font* f = fontFor(text, bold, px, 0);
  glm::ivec2 size{0, px};
  if (f != nullptr) {
    const std::string copy(text);
    TTF_SizeUTF8(f, copy.c_str(), &size.x, &size.y);
  }
  // Layout measures every word of every wrapped text; the table stays bounded by starting over.
  if (measures_.size() > 8192) measures_.clear();
  measures_.emplace(key, size);
  return size;
}

const TextCache::Entry* TextCache::get(std::string_view text, bool bold, int px, int outline,
                                       std::uint32_t rgb) {
  if (text.empty()) return nullptr;
  const std::uint64_t key = (hashText(text, bold, px, outline) ^ rgb) * 1099511628211ull;
  if (auto it = index_.find(key); it != index_.end()) {
    Entry& e = *it->second;
    if (e.text == text && e.bold == bold && e.px == px && e.outline == outline && e.rgb == rgb) {
      lru_.splice(lru_.begin(), lru_, it->second);
      return &lru_.front();
    }
    SDL_DestroyTexture(e.texture);
    lru_.erase(it->second);
    index_.erase(it);
  }
  int dy = 0;
  TTF_Font* f = fontFor(text, bold, px, outline, &dy);
  if (f == nullptr) return nullptr;
  const std::string copy(text);
  const SDL_Color colour{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb),
                         255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(f, copy.c_str(), colour);
  if (surface == nullptr) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  const int w = surface->w;
  const int h = surface->h;
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  ++rasterised;
  while (lru_.size() >= capacity_) {
    index_.erase(lru_.back().key);
    SDL_DestroyTexture(lru_.back().texture);
    lru_.pop_back();
  }
  lru_.push_front(Entry{key, copy, px, outline, bold, rgb, texture, w, h, dy});
  index_[key] = lru_.begin();
  return &lru_.front();
}

}  // namespace dh::render
