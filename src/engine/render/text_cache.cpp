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
  if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextCache::font(bool bold, int px, int outline) {
  const std::uint32_t key =
      static_cast<std::uint32_t>(px) | (static_cast<std::uint32_t>(outline) << 12) | (bold ? 1u << 24 : 0u);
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

int TextCache::lineSkip(bool bold, int px) {
  TTF_Font* f = font(bold, px, 0);
  return f != nullptr ? TTF_FontLineSkip(f) : px;
}

glm::ivec2 TextCache::measure(std::string_view text, bool bold, int px) {
  if (text.empty()) return {0, lineSkip(bold, px)};
  const std::uint64_t key = hashText(text, bold, px, -1);
  if (auto it = measures_.find(key); it != measures_.end()) return it->second;
  TTF_Font* f = font(bold, px, 0);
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
  TTF_Font* f = font(bold, px, outline);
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
  lru_.push_front(Entry{key, copy, px, outline, bold, rgb, texture, w, h});
  index_[key] = lru_.begin();
  return &lru_.front();
}

}  // namespace dh::render
