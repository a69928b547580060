/*
 * Turns lines of text into textures and remembers them, together with text sizes, line heights and
 * open fonts. `get` looks a text up by hash; on a miss it picks a font, rasterises, lets the
 * budget name entries to drop, and stores the new one in a free slot. The slot number ties
 * together `entries_`, `index_` and `budget_`, so the three must change together, as they do in
 * `get` and `drop`. The frame number from `beginFrame` tells the budget what is in use.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/render/sdl_text_cache.hpp"

namespace dh::render {

namespace {

std::uint64_t hashText(std::string_view text, bool bold, int px, int outline) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  h = (h ^ static_cast<std::uint64_t>(px)) * 1099511628211ull;
  // One number carries both values: outline 2 gives 2 in regular and 1002 in bold. They stay
  // distinct while outlines are well below 1000.
  h = (h ^ static_cast<std::uint64_t>(outline + 1000 * (bold ? 1 : 0))) * 1099511628211ull;
  return h;
}

// The variable replaces the directory, so the file names in it must stay the same; an empty value
// counts as unset.
std::string fontPath(bool bold) {
  std::string dir = "/usr/share/fonts/truetype/dejavu";
  if (const char* env = std::getenv("DEEPHAUL_FONT_DIR"); env != nullptr && *env != '\0') dir = env;
  return dir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

// Unlike the main font's variable this one names a whole file, used for both weights.
std::string fallbackPath(bool bold) {
  if (const char* env = std::getenv("DEEPHAUL_CJK_FONT"); env != nullptr && *env != '\0') return env;
  return bold ? "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
              : "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
}

// Bits 0 to 11 hold the size, 12 to 23 the outline and 24 the weight, so size and outline must lie
// in 0 to 4095. Bold 20 with outline 2 is 20 + 8192 + 16777216.
std::uint32_t fontKey(bool bold, int px, int outline) {
  return static_cast<std::uint32_t>(px) | (static_cast<std::uint32_t>(outline) << 12) |
         (bold ? 1u << 24 : 0u);
}

// The next code point of UTF-8 text (U+FFFD for a broken sequence); advances `i`.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
  // The caller ensures that `i` is inside the text. At least this byte is consumed, so loops over
  // broken text still end.
  const auto c = static_cast<unsigned char>(s[i++]);
  // The lead byte tells how many bytes follow: E3 81 82 has two and decodes to U+3042.
  int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
  std::uint32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0fu : extra == 1 ? c & 0x1fu : c;
  if (c >= 0x80 && extra == 0) return 0xfffd;
  for (; extra > 0; --extra) {
    // The byte that breaks the sequence is not consumed; decoding resumes with it.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return 0xfffd;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3fu);
  }
  return cp;
}

bool fontHasAll(TTF_Font* f, std::string_view text) {
  if (f == nullptr) return false;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t cp = nextCodePoint(text, i);
    // Line breaks and tabs need no glyph and must not force the fallback font.
    if (cp == '\n' || cp == '\r' || cp == '\t') continue;
    if (TTF_GlyphIsProvided32(f, cp) == 0) return false;
  }
  return true;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::size_t capacity, std::size_t maxBytes)
    : renderer_(renderer), budget_(capacity, maxBytes) {
  // A failed start leaves the cache usable: `open` then returns no font, `get` returns nullptr and
  // sizes fall back to `px`.
  if (TTF_Init() == 0) {
    ttfStarted_ = true;
  } else {
    log::error("text: cannot start the font engine: {}", TTF_GetError());
  }
  index_.reserve(capacity * 2);
  entries_.reserve(capacity);
}

TextCache::~TextCache() {
  // Textures belong to the renderer, which must still exist here; fonts have to be closed before
  // TTF_Quit.
  for (Entry& e : entries_)
    if (e.texture != nullptr) SDL_DestroyTexture(e.texture);
  for (FontTable* table : {&fonts_, &fallbacks_})
    for (auto& [key, f] : *table)
      if (f.font != nullptr) TTF_CloseFont(f.font);
  if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextCache::open(FontTable& table, std::uint32_t key, const std::string& path, int px, int outline,
                          bool isFallback) {
  if (auto it = table.find(key); it != table.end()) {
    it->second.lastUsed = ++fontUses_;
    return it->second.font;
  }
  if (!ttfStarted_) return nullptr;
  // The two tables share the limit, 32 fonts for each.
  if (table.size() >= maxOpenFonts / 2) {
    // Fonts are only used inside a call, so any but the one asked for may close.
    auto oldest = table.begin();
    for (auto it = table.begin(); it != table.end(); ++it)
      if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
    if (oldest->second.font != nullptr) TTF_CloseFont(oldest->second.font);
    table.erase(oldest);
  }
  TTF_Font* f = TTF_OpenFont(path.c_str(), px);
  if (f == nullptr) {
    static bool reportedMain = false;
    static bool reportedFallback = false;
    bool& reported = isFallback ? reportedFallback : reportedMain;
    if (!reported) {
      // Said once: a missing fallback only affects Japanese and Korean.
      reported = true;
      if (isFallback)
        log::warning("text: no fallback font at {} ({}); Japanese and Korean cannot be drawn", path,
                     TTF_GetError());
      else
        log::error("text: cannot open {}: {}", path, TTF_GetError());
    }
  } else {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // The outline is a state of the font itself, which is why it is part of the key.
    if (outline > 0) TTF_SetFontOutline(f, outline);
  }
  // A failure is stored too, so the file is not tried again while the entry stays in the table.
  table.emplace(key, OpenFont{f, ++fontUses_});
  return f;
}

TTF_Font* TextCache::font(bool bold, int px, int outline) {
  return open(fonts_, fontKey(bold, px, outline), fontPath(bold), px, outline, false);
}

TTF_Font* TextCache::fallback(bool bold, int px, int outline) {
  return open(fallbacks_, fontKey(bold, px, outline), fallbackPath(bold), px, outline, true);
}

TTF_Font* TextCache::fontFor(std::string_view text, bool bold, int px, int outline, int* dy) {
  if (dy != nullptr) *dy = 0;
  TTF_Font* main = font(bold, px, outline);
  if (main == nullptr || fontHasAll(main, text)) return main;
  // The whole text in one font: mixing fonts within a line would break its spacing and kerning.
  TTF_Font* other = fallback(bold, px, outline);
  // When neither font covers the whole text, the main one draws it.
  if (other == nullptr || !fontHasAll(other, text)) return main;
  // Ascents of 19 and 23 give -4: the fallback text is drawn four pixels higher, so that the
  // baselines meet.
  if (dy != nullptr) *dy = TTF_FontAscent(main) - TTF_FontAscent(other);
  return other;
}

bool TextCache::provides(std::string_view text, bool bold, int px) {
  // Opening the fallback cannot close this font, as eviction stays within one table.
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
  // Asked for by every text every frame: kept apart from the fonts, which may have been closed.
  const std::uint32_t key = fontKey(bold, px, 0);
  if (auto it = lineSkips_.find(key); it != lineSkips_.end()) return it->second;
  TTF_Font* f = font(bold, px, 0);
  const int skip = f != nullptr ? TTF_FontLineSkip(f) : px;
  lineSkips_.emplace(key, skip);
  return skip;
}

glm::ivec2 TextCache::measure(std::string_view text, bool bold, int px) {
  if (text.empty()) return {0, lineSkip(bold, px)};
  const std::uint64_t key = hashText(text, bold, px, -1);
  if (auto it = measures_.find(key); it != measures_.end()) return it->second;
  TTF_Font* f = fontFor(text, bold, px, 0);
  glm::ivec2 size{0, px};
  if (f != nullptr) {
    // A string_view need not end in a zero byte, which SDL_ttf relies on.
    const std::string copy(text);
    TTF_SizeUTF8(f, copy.c_str(), &size.x, &size.y);
  }
  // Layout measures every word of every wrapped text; the table stays bounded by starting over.
  if (measures_.size() > 8192) measures_.clear();
  measures_.emplace(key, size);
  return size;
}

// The slot must hold a texture. The key is needed to clear the index, so the entry is reset after
// that.
void TextCache::drop(std::uint32_t slot) {
  Entry& e = entries_[slot];
  index_.erase(e.key);
  budget_.remove(slot);
  destroyed.push_back(e.texture);
  SDL_DestroyTexture(e.texture);
  ++textureChanges;
  e = Entry{};
  freeSlots_.push_back(slot);
}

const TextCache::Entry* TextCache::get(std::string_view text, bool bold, int px, int outline,
                                       std::uint32_t rgb) {
  if (text.empty()) return nullptr;
  const std::uint64_t key = (hashText(text, bold, px, outline) ^ rgb) * 1099511628211ull;
  if (auto it = index_.find(key); it != index_.end()) {
    const std::uint32_t slot = it->second;
    Entry& e = entries_[slot];
    // The hash alone does not prove a match, so the full text and style are compared.
    if (e.text == text && e.bold == bold && e.px == px && e.outline == outline && e.rgb == rgb) {
      budget_.touch(slot, frame_);
      return &e;
    }
    // Another text with the same hash (64 bits: next to never) makes way.
    drop(slot);
  }
  int dy = 0;
  TTF_Font* f = fontFor(text, bold, px, outline, &dy);
  if (f == nullptr) return nullptr;
  const std::string copy(text);
  // `rgb` is 0xRRGGBB and the casts keep the low byte: 0xff8a3d gives 255, 138, 61.
  const SDL_Color colour{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb),
                         255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(f, copy.c_str(), colour);
  if (surface == nullptr) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  ++textureChanges;
  const int w = surface->w;
  const int h = surface->h;
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  ++rasterised;
  // Counted at four bytes per pixel: 120 x 24 is 11520. Victims are dropped before a slot is
  // chosen, so a slot they free can be reused at once.
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  while (const std::optional<std::uint32_t> old = budget_.victim(frame_, bytes)) drop(*old);
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    // Growing may move the entries, so use a pointer from an earlier `get` before calling it
    // again.
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  entries_[slot] = Entry{key, copy, px, outline, bold, rgb, texture, w, h, dy};
  budget_.add(slot, bytes, frame_);
  index_[key] = slot;
  return &entries_[slot];
}

}  // namespace dh::render
