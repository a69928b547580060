/*
 * Draws a widget canvas through Renderer in one pass over its items, parents first. draw() resets
 * the per-canvas state and hands each item to drawItem, which closes clips that have ended, works
 * out whether the item belongs to a disabled button, and draws its image, slider, switch and text.
 * Plain and rich texts meet in drawRuns, which splits, shrinks, wraps and places the words in
 * member buffers reused from call to call, so a call must finish before the next begins. While
 * faults are recorded, drawRuns also keeps label rectangles, which checkLabelOverlaps compares
 * once the frame's canvases are drawn.
 */
#include "engine/render/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dh::render {

namespace {

constexpr Rgba defaultTrack = Rgba::hex(0x1b2a3a, 220);
constexpr Rgba defaultFill = Rgba::hex(0x4cd964);
constexpr Rgba defaultHandle = Rgba::hex(0xf4f7fb);

// How a button's look changes with its state (multiplies the graphic's colour).
struct Tint {
  float shade = 1.0f;
  float alpha = 1.0f;
};

// A button is disabled by its own flag or by the groups around it; a widget without a button is
// not disabled by this test. The const_cast only reaches the accessor, and nothing is changed
// through it.
bool isDisabledButton(const ui::Widget& w) {
  const ui::Button* b = const_cast<ui::Widget&>(w).button();
  return b != nullptr && (!b->interactable || !w.groupsInteractable());
}

// A disabled button's own look comes from disabledLook(), which greys its children too.
Tint buttonTint(const ui::Widget& w, const UiInteraction& in) {
  const ui::Button* b = const_cast<ui::Widget&>(w).button();
  if (b == nullptr || isDisabledButton(w)) return {};
  // Pressed is tested before hovered, because a pressed button normally has the pointer over it as
  // well.
  if (in.pressed == &w) return {0.78f, 1.0f};
  if (in.hovered == &w) return {1.08f, 1.0f};
  return {};
}

// The parent must have a slider, so a widget named "Fill" anywhere else is drawn as usual.
bool isSliderFill(const ui::Widget& w) {
  const ui::Widget* p = w.parent();
  return p != nullptr && const_cast<ui::Widget*>(p)->slider() != nullptr && w.name == "Fill";
}

// Reads the enum as a 3 by 3 grid stored row by row, so its order matters: value 5 gives column 2
// and row 1, hence (1, 0.5). A factor is the share of the free space put before the text: 0 is
// left or top, 1 is right or bottom.
glm::vec2 alignFactors(ui::TextAlignment a) {
  const int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace

Rgba toRgba(const ui::Color& c, float alpha) {
  return Rgba::fromFloat(c.r, c.g, c.b, c.a * alpha);
}

// The weights follow the eye's sensitivity, so green counts most: (76, 217, 100) has a luma of
// 162. The grey keeps c.a, so mixing towards it does not move the alpha.
Rgba disabledLook(Rgba c) {
  // Nearly grey and a little darker, still opaque enough to read: a green "Collect" that cannot be
  // pressed reads as a grey one, whatever colour the window gave it.
  const auto luma = static_cast<std::uint8_t>(std::lround(0.299f * c.r + 0.587f * c.g + 0.114f * c.b));
  const Rgba grey{luma, luma, luma, c.a};
  return c.mix(grey, 0.85f).scaled(0.82f).withAlpha(0.85f);
}

// With y up the top edge is max.y, so that is the edge to flip: on a screen 1080 high, y from 100
// to 300 becomes y = 780 with height 200.
Rect toScreen(const ui::Rect& r, float screenHeight) {
  return {r.min.x, screenHeight - r.max.y, r.max.x - r.min.x, r.max.y - r.min.y};
}

// The buffers are cleared, not freed, between uses, so these sizes spare most frames an
// allocation. They are no limits; a full radial fill takes 34 fan points.
UiRenderer::UiRenderer(Renderer& renderer, SpriteLibrary& sprites) : renderer_(renderer), sprites_(sprites) {
  pieces_.reserve(256);
  fitWords_.reserve(256);
  lines_.reserve(32);
  clips_.reserve(8);
  fan_.reserve(40);
  fanUv_.reserve(40);
}

void UiRenderer::draw(const ui::Canvas& canvas, const UiInteraction& interaction, glm::vec2 offset) {
  const float screenHeight = canvas.screenSize().y;
  offset_ = offset;
  clips_.clear();
  disabledDepth_ = -1;
  canvas.forEachInDrawOrder([&](const ui::DrawItem& item) { drawItem(item, interaction, screenHeight); });
  disabledDepth_ = -1;
  // drawRuns is public and reads greyed_, so a flag left over from the last item would grey labels
  // drawn outside a canvas.
  greyed_ = false;
  // A clip is closed by a later item at its depth or above. A scroll view at the end of the canvas
  // has no such item, so its clip is popped here to keep the renderer's stack balanced.
  while (!clips_.empty()) {
    renderer_.popClip();
    clips_.pop_back();
  }
}

// The same text is drawn frame after frame, so a fault already in the list is not added again; the
// list keeps the order of first sight.
void UiRenderer::noteFault(std::string fault) {
  if (std::find(textFaults.begin(), textFaults.end(), fault) == textFaults.end()) textFaults.push_back(std::move(fault));
}

// Clears only the current frame's labels. lastSeaLabels_ must survive, as the next check compares
// against it.
void UiRenderer::beginLabelCheck() {
  seaLabels_.clear();
  hudLabels_.clear();
}

void UiRenderer::checkLabelOverlaps() {
  // A label is standing when the previous frame had the same text within a pixel on both axes, so
  // in the first frame checked none is.
  const auto standing = [this](const DrawnLabel& sea) {
    return std::any_of(lastSeaLabels_.begin(), lastSeaLabels_.end(), [&](const DrawnLabel& last) {
      return last.text == sea.text && std::abs(last.ink.x - sea.ink.x) < 1.0f && std::abs(last.ink.y - sea.ink.y) < 1.0f;
    });
  };
  for (const DrawnLabel& sea : seaLabels_) {
    if (!standing(sea)) continue;
    for (const DrawnLabel& hud : hudLabels_) {
      // The overlap on an axis is the smaller end minus the larger start: 10..50 and 40..80 give
      // 50 - 40 = 10. Touching edges give 0 and do not count.
      const float w = std::min(hud.ink.x + hud.ink.w, sea.ink.x + sea.ink.w) - std::max(hud.ink.x, sea.ink.x);
      const float h = std::min(hud.ink.y + hud.ink.h, sea.ink.y + sea.ink.h) - std::max(hud.ink.y, sea.ink.y);
      if (w > 0.0f && h > 0.0f) noteFault("\"" + hud.text + "\" covers the sea's label \"" + sea.text + "\"");
    }
  }
  // This frame's sea labels become the previous ones; the older list lands in seaLabels_ and is
  // cleared by the call below.
  std::swap(lastSeaLabels_, seaLabels_);
  beginLabelCheck();
}

void UiRenderer::drawItem(const ui::DrawItem& item, const UiInteraction& interaction, float screenHeight) {
  // A clip covers only items deeper than its scroll view. With a view at depth 2, items at depth 3
  // stay clipped and the next one at depth 2 or less ends it. Nested views can end together, hence
  // the loop.
  while (!clips_.empty() && item.depth <= clips_.back().depth) {
    renderer_.popClip();
    clips_.pop_back();
  }
  const ui::Widget& w = *item.widget;
  auto& mw = const_cast<ui::Widget&>(w);
  // Items come parents first: everything deeper than a disabled button, up to the next item at its
  // depth or above, is inside it (its label, its icon, its price).
  if (disabledDepth_ >= 0 && item.depth <= disabledDepth_) disabledDepth_ = -1;
  // Runs after the reset above, so a disabled button directly following another one starts its own
  // range. Inside a disabled button the outer depth is kept, or leaving an inner one would end the
  // greying too early.
  if (disabledDepth_ < 0 && isDisabledButton(w)) disabledDepth_ = item.depth;
  greyed_ = disabledDepth_ >= 0;
  Rect r = toScreen(item.screenRect, screenHeight);
  r.x += offset_.x;
  r.y += offset_.y;
  const float scale = item.scale.y;
  const Tint tint = buttonTint(w, interaction);
  const float alpha = item.alpha * tint.alpha;

  // Only the drawing is skipped for a faded item or a slider's fill. The clip further down is
  // still pushed, since children arrive as items of their own.
  if (alpha > 0.002f && !isSliderFill(w)) {
    if (const ui::Image* image = w.image(); image != nullptr && image->enabled) {
      const ui::Color c = image->color;
      Rgba colour = Rgba::fromFloat(c.r * tint.shade, c.g * tint.shade, c.b * tint.shade, c.a * alpha);
      if (greyed_) colour = disabledLook(colour);
      Rect dst = r;
      // Only the widget's picture moves down while pressed; its own text and its children keep
      // their places.
      if (interaction.pressed == &w) dst = {r.x, r.y + 2.0f * scale, r.w, r.h};
      drawImage(*image, dst, colour, scale);
    }
    if (const ui::Slider* slider = mw.slider()) drawSlider(w, *slider, r, alpha, scale);
    if (const ui::Toggle* toggle = mw.toggle();
        toggle != nullptr && w.childCount() == 0 && w.image() == nullptr) {
      // The switch is the largest 2:1 track that fits, centred: a box of 100 by 30 gives h = 30
      // and a track 60 wide, starting 20 in.
      const float h = std::min(r.h, r.w * 0.5f);
      const Rect track{r.x + (r.w - 2 * h) * 0.5f, r.y + (r.h - h) * 0.5f, 2 * h, h};
      renderer_.fillRoundedRect(
          track, h * 0.5f, (toggle->isOn() ? Rgba::hex(0x34c759) : Rgba::hex(0x8e8e93)).withAlpha(alpha));
      const float knobX = toggle->isOn() ? track.x + track.w - h * 0.5f : track.x + h * 0.5f;
      renderer_.fillCircle({knobX, track.y + h * 0.5f}, h * 0.42f, defaultHandle.withAlpha(alpha));
    }
    // Lets drawRuns find the windows around this text for the size rule. It is cleared afterwards,
    // so texts passed straight to drawRuns have no owner and skip that rule.
    textOwner_ = &w;
    // The input field comes first because it uses the widget's Text as its style and hint, which
    // must not be drawn a second time as a plain text.
    if (const ui::InputField* field = mw.inputField()) {
      drawInputField(w, *field, r, alpha, scale, interaction.focused == field, interaction.caretVisible);
    } else if (const ui::RichText* rich = w.richText(); rich != nullptr && rich->enabled) {
      drawText(*rich, rich->runs(), r, alpha, scale);
    } else if (const ui::Text* text = w.text(); text != nullptr && text->enabled && !text->text.empty()) {
      // The pieces made in drawRuns are views into the run's text, so the run is a member that
      // outlives the call, and its string's storage can be reused.
      plainRun_.text = text->text;
      drawText(*text, {&plainRun_, 1}, r, alpha, scale);
    }
    textOwner_ = nullptr;
  }
  if (mw.scrollRect() != nullptr) {
    // Pushed after the view's own image and text, which therefore stay unclipped.
    renderer_.pushClip(r);
    clips_.push_back({item.depth});
  }
}

void UiRenderer::drawImage(const ui::Image& image, const Rect& r, Rgba colour, float scale) {
  const TextureId tex = sprites_.get(image.sprite);
  if (image.type == ui::ImageType::Filled) {
    const float f = image.fillAmount();
    if (f <= 0.0f) return;
    switch (image.fillMethod) {
      case ui::FillMethod::Horizontal: {
        const float w = r.w * f;
        const Rect dst{image.fillOrigin ? r.x + r.w - w : r.x, r.y, w, r.h};
        // The texture is cut by the same share as the rectangle, so the picture is uncovered and
        // not squeezed. At f = 0.25 and a width of 200, dst is 50 wide with u from 0 to 0.25, or,
        // with fillOrigin set, starts 150 in with u from 0.75 to 1.
        const Rect uv{image.fillOrigin ? 1.0f - f : 0.0f, 0.0f, f, 1.0f};
        if (tex == TextureId::none)
          renderer_.fillRect(dst, colour);
        else
          renderer_.drawTexturePart(tex, dst, uv, colour);
        return;
      }
      case ui::FillMethod::Vertical: {
        const float h = r.h * f;
        // fillOrigin false fills from the bottom, as a gauge rises.
        const Rect dst{r.x, image.fillOrigin ? r.y : r.y + r.h - h, r.w, h};
        const Rect uv{0.0f, image.fillOrigin ? 0.0f : 1.0f - f, 1.0f, f};
        if (tex == TextureId::none)
          renderer_.fillRect(dst, colour);
        else
          renderer_.drawTexturePart(tex, dst, uv, colour);
        return;
      }
      case ui::FillMethod::Radial360: {
        const glm::vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        const glm::vec2 half{r.w * 0.5f, r.h * 0.5f};
        // A band is drawn as a ring in flat colour; the sprite is not used for it.
        if (image.fillBand > 0.0f) {
          drawRadialBand(c, half, image.fillBand, f, image.fillClockwise, colour);
          return;
        }
        fan_.clear();
        fanUv_.clear();
        fan_.push_back(c);
        fanUv_.push_back({0.5f, 0.5f});
        // 32 steps for a full turn, so a quarter takes 8; at least 2 keep a small slice from
        // becoming a single triangle.
        const int steps = std::max(2, static_cast<int>(std::ceil(32.0f * f)));
        const float dir = image.fillClockwise ? 1.0f : -1.0f;
        for (int i = 0; i <= steps; ++i) {
          const float a =
              dir * 2.0f * std::numbers::pi_v<float> * f * static_cast<float>(i) / static_cast<float>(steps);
          // Angle 0 points up, as y runs down, and a positive angle turns clockwise.
          const glm::vec2 d{std::sin(a), -std::cos(a)};
          // The distance from the centre to the rectangle's edge along d: the nearer of the
          // vertical and the horizontal side. The large number stands for a side that d runs
          // parallel to and avoids a division by zero. With half (50, 20) and d = (1, 0), t is 50.
          const float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                                   std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
          const glm::vec2 p = c + d * t;
          fan_.push_back(p);
          fanUv_.push_back({(p.x - r.x) / r.w, (p.y - r.y) / r.h});
        }
        renderer_.fillTexturedFan(tex, fan_, fanUv_, colour);
        return;
      }
    }
  }
  if (tex == TextureId::none) {
    renderer_.fillRect(r, colour);
  } else if (image.type == ui::ImageType::Sliced ||
             std::find(slicedSprites.begin(), slicedSprites.end(), image.sprite) != slicedSprites.end()) {
    // The slice size follows the shorter side so that it fits both ways: a texture of 96 by 48
    // gives 48 / 3 = 16.
    const glm::ivec2 s = renderer_.textureSize(tex);
    renderer_.drawNineSlice(tex, r, static_cast<float>(std::min(s.x, s.y)) / 3.0f, scale * 0.5f, colour);
  } else {
    renderer_.drawTextureScaled(tex, r, colour);
  }
}

// The filled part of a ring gauge: flat quads between the band's inner and outer edge, from the
// top round by `amount` of a turn (plain geometry, which every render driver draws).
void UiRenderer::drawRadialBand(glm::vec2 centre, glm::vec2 half, float inner, float amount, bool clockwise,
                                Rgba colour) {
  const int steps = std::max(2, static_cast<int>(std::ceil(48.0f * amount)));
  const float dir = clockwise ? 1.0f : -1.0f;
  auto at = [&](int i, float radius) {
    const float a = dir * 2.0f * std::numbers::pi_v<float> * amount * static_cast<float>(i) / static_cast<float>(steps);
    // The radius is a share of the half size, 1 being the outer edge, so a box that is not square
    // gives an elliptical ring.
    return centre + glm::vec2(std::sin(a), -std::cos(a)) * half * radius;
  };
  for (int i = 0; i < steps; ++i) {
    // The corners go round the quad, inner, outer, next outer, next inner, so each quad is a valid
    // fan by itself. Neighbours compute their shared edge from the same index and leave no gap.
    fan_.assign({at(i, inner), at(i, 1.0f), at(i + 1, 1.0f), at(i + 1, inner)});
    fanUv_.assign(4, glm::vec2(0.0f));
    renderer_.fillTexturedFan(TextureId::none, fan_, fanUv_, colour);
  }
}

// The track image, if there is one, has already been drawn by drawItem, so only the fill and the
// handle are added over it.
void UiRenderer::drawSlider(const ui::Widget& w, const ui::Slider& slider, const Rect& r, float alpha,
                            float scale) {
  if (w.image() == nullptr) renderer_.fillRoundedRect(r, r.h * 0.5f, defaultTrack.withAlpha(alpha));
  Rgba fill = defaultFill;
  // Only the child's colour is taken, not its rectangle; with several such children the last one
  // wins.
  for (std::size_t i = 0; i < w.childCount(); ++i) {
    ui::Widget& c = w.child(i);
    if (c.name == "Fill" && c.image() != nullptr) fill = toRgba(c.image()->color);
  }
  const float pad = std::min(3.0f * scale, r.h * 0.2f);
  const Rect inner = r.inset(pad);
  const float t = slider.normalizedValue();
  if (t > 0.0f) {
    // The bar is at least as wide as it is high, so its round ends keep their shape: an inner area
    // of 200 by 20 at t = 0.05 gives 20, not 10. The handle below still uses the exact t.
    const Rect bar{inner.x, inner.y, std::max(inner.w * t, inner.h), inner.h};
    renderer_.fillRoundedRect(bar, inner.h * 0.5f, fill.withAlpha(alpha));
  }
  if (slider.interactable) {
    const glm::vec2 c{inner.x + inner.w * t, r.y + r.h * 0.5f};
    renderer_.fillCircle(c, r.h * 0.62f, Rgba{0, 0, 0, 60}.withAlpha(alpha));
    renderer_.fillCircle(c, r.h * 0.55f, defaultHandle.withAlpha(alpha));
  }
}

void UiRenderer::drawText(const ui::Text& text, std::span<const ui::TextRun> runs, const Rect& r, float alpha,
                          float scale) {
  TextStyle style;
  style.size = text.fontSize * scale;
  style.bold = text.bold;
  if (text.outline.enabled && text.outline.width > 0.0f) {
    style.outline = text.outline.width * scale;
    style.outlineColor = toRgba(text.outline.color);
  }
  drawRuns(runs, r, text.alignment, style, toRgba(text.color), alpha);
}

// Works in steps that depend on each other: split the runs into pieces, choose a size that fits,
// wrap the pieces into lines, then place and draw the lines. The runs' strings must stay alive and
// unchanged throughout, as the pieces only point into them.
void UiRenderer::drawRuns(std::span<const ui::TextRun> runs, const Rect& box, ui::TextAlignment alignment,
                          const TextStyle& style, Rgba colour, float alpha) {
  pieces_.clear();
  lines_.clear();
  TextStyle bold = style;
  bold.bold = true;
  for (std::size_t ri = 0; ri < runs.size(); ++ri) {
    const std::string_view s = runs[ri].text;
    const TextStyle& st = runs[ri].bold ? bold : style;
    std::size_t i = 0;
    while (i < s.size()) {
      std::size_t end = i;
      while (end < s.size() && s[end] != ' ' && s[end] != '\n') ++end;
      while (end < s.size() && s[end] == ' ') ++end;
      const bool brk = end < s.size() && s[end] == '\n';
      // A piece is a word with the spaces after it: "ab  cd\nef" gives "ab  ", "cd" with a break,
      // and "ef". An empty line becomes an empty piece with a break, so it still takes up a line.
      const std::string_view word = s.substr(i, end - i);
      pieces_.push_back({word, static_cast<int>(ri), renderer_.measureText(word, st).x, brk});
      i = brk ? end + 1 : end;
    }
  }
  // A text too big for its box is drawn smaller, all of it, rather than spilling out.
  fitWords_.clear();
  for (const Piece& p : pieces_) fitWords_.push_back({p.width, p.lineBreak});
  const ui::TextFit fit = ui::fitText(fitWords_, renderer_.lineHeight(style), box.w, box.h);
  TextStyle fitted = style;
  if (fit.scale < 1.0f && style.size > 1.0f) {
    // Whole pixel sizes, so that a shrunk text shares its font with texts of that size.
    fitted.size = std::max(1.0f, std::floor(style.size * fit.scale));
    // Size 30 with a fit of 0.75 becomes 22, not 22.5, so k is 22 / 30. The widths are scaled by k
    // instead of being measured again, and bold must follow or bold runs would keep the old size.
    const float k = fitted.size / style.size;
    fitted.outline = style.outline * k;
    bold.size = fitted.size;
    bold.outline = fitted.outline;
    for (Piece& p : pieces_) p.width *= k;
  }
  // A text drawn a few pixels high is on its way in or out (a pop, a fade): it is not read then.
  if (recordTextFaults && style.size >= 8.0f) {
    std::string all;
    for (const ui::TextRun& r : runs) all += r.text;
    const auto note = [this](std::string fault) { noteFault(std::move(fault)); };
    if (!fit.fits) note("text too big for its box: \"" + all + "\"");
    if (!renderer_.glyphsProvided(all, style)) note("a glyph no font has: \"" + all + "\"");
    if (minTextSize > 0.0f && textOwner_ != nullptr && fitted.size + 0.01f < minTextSize) {
      // The search starts at the text's own widget and stops at the nearest name in the list, so
      // nested windows give one fault and not several.
      for (const ui::Widget* up = textOwner_; up != nullptr; up = up->parent()) {
        if (std::find(minTextSizeIn.begin(), minTextSizeIn.end(), up->name) == minTextSizeIn.end()) continue;
        note("text of " + std::to_string(static_cast<int>(fitted.size)) + " px, under " +
             std::to_string(static_cast<int>(minTextSize)) + " px, in " + up->name + ": \"" + all + "\"");
        break;
      }
    }
  }
  // Greedy wrap; a single word wider than the box stays on its own line.
  Line line;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    // The count test keeps an overwide first word from leaving an empty line before it, and half a
    // pixel absorbs rounding. With a box of 100 and words of 60, 30 and 40, the first two share a
    // line and the third starts the next.
    if (line.count > 0 && line.width + p.width > box.w + 0.5f) {
      lines_.push_back(line);
      line = {i, 0, 0.0f};
    }
    ++line.count;
    line.width += p.width;
    if (p.lineBreak) {
      lines_.push_back(line);
      line = {i + 1, 0, 0.0f};
    }
  }
  // Adds the line still open. An empty text gets one empty line, while a break at the very end
  // adds none.
  if (line.count > 0 || lines_.empty()) lines_.push_back(line);

  const float skip = renderer_.lineHeight(fitted);
  const glm::vec2 f = alignFactors(alignment);
  // Three lines of 20 in a box of 100, aligned to the middle, start (100 - 60) * 0.5 = 20 down.
  float y = box.y + (box.h - skip * static_cast<float>(lines_.size())) * f.y;
  // Keeps one rectangle round all lines, as wide as the widest, for checkLabelOverlaps. Nearly
  // invisible or tiny texts are left out, since they cover nothing a player would read.
  if (recordTextFaults && labelLayer != LabelLayer::none && alpha > 0.05f && style.size >= 8.0f) {
    float widest = 0.0f;
    for (const Line& l : lines_) widest = std::max(widest, l.width);
    std::string all;
    for (const ui::TextRun& r : runs) all += r.text;
    if (widest > 0.0f)
      (labelLayer == LabelLayer::sea ? seaLabels_ : hudLabels_)
          .push_back({Rect{box.x + (box.w - widest) * f.x, y, widest, skip * static_cast<float>(lines_.size())},
                      std::move(all)});
  }
  for (const Line& l : lines_) {
    float x = box.x + (box.w - l.width) * f.x;
    std::size_t i = l.first;
    while (i < l.first + l.count) {
      // Consecutive pieces of one run are drawn as one text (fewer textures to cache).
      std::size_t j = i;
      float width = 0.0f;
      while (j < l.first + l.count && pieces_[j].run == pieces_[i].run) width += pieces_[j++].width;
      const ui::TextRun& run = runs[static_cast<std::size_t>(pieces_[i].run)];
      const char* begin = pieces_[i].text.data();
      const char* end = pieces_[j - 1].text.data() + pieces_[j - 1].text.size();
      // Pieces of one run on one line lie next to each other in its text, because a break would
      // have ended the line, so one view can span them all. Trailing spaces are not drawn, but x
      // still advances by the full width, which keeps the gap before the next run.
      std::string_view segment(begin, static_cast<std::size_t>(end - begin));
      while (!segment.empty() && segment.back() == ' ') segment.remove_suffix(1);
      // A run with its own colour still takes the alpha of the text's colour, so it fades with the
      // rest.
      Rgba c = run.hasColor ? toRgba(run.color, alpha * (colour.a / 255.0f)) : colour.withAlpha(alpha);
      if (greyed_) c = disabledLook(c);
      renderer_.drawText(segment, run.bold ? bold : fitted, {x, y}, c);
      x += width;
      i = j;
    }
    y += skip;
  }
}

// Draws a single line that is not wrapped or shrunk: what does not fit is clipped. The widget's
// Text part is optional and supplies the size, the colour and the hint.
void UiRenderer::drawInputField(const ui::Widget& w, const ui::InputField& field, const Rect& r, float alpha,
                                float scale, bool focused, bool caret) {
  const ui::Text* style = w.text();
  TextStyle ts;
  ts.size = (style != nullptr ? style->fontSize : 32.0f) * scale;
  Rgba colour = style != nullptr ? toRgba(style->color) : Rgba::hex(0x101820);
  const float pad = 10.0f * scale;
  const float skip = renderer_.lineHeight(ts);
  const float y = r.y + (r.h - skip) * 0.5f;
  std::string_view shown = field.text();
  // The hint gives way as soon as the field has focus, even while it is still empty, so the caret
  // does not stand in front of it.
  if (shown.empty() && style != nullptr && !focused) {
    shown = style->text;
    colour = colour.withAlpha(0.45f);
  }
  renderer_.pushClip(r);
  // Measures the field's own text, not the hint. In a field 200 wide with a pad of 10, a text of
  // 230 shifts by 230 - 180 = 50, which puts its end at the right pad.
  const float textWidth = renderer_.measureText(field.text(), ts).x;
  // Keep the caret in view: long texts scroll left.
  const float shift = std::max(0.0f, textWidth - (r.w - 2 * pad));
  renderer_.drawText(shown, ts, {r.x + pad - (focused ? shift : 0.0f), y}, colour.withAlpha(alpha));
  if (focused && caret) {
    // The caret stands after the measured width of the text before it, moved by the same shift as
    // the text. caretPosition() is used as a count of bytes, as substr takes it.
    const float cx =
        r.x + pad - shift +
        renderer_.measureText(std::string_view(field.text()).substr(0, field.caretPosition()), ts).x;
    renderer_.fillRect({cx, y + skip * 0.1f, std::max(1.5f, 2.0f * scale), skip * 0.8f},
                       colour.withAlpha(alpha));
  }
  // Popped before the focus ring is drawn, so the ring is not cut off at the field's edge.
  renderer_.popClip();
  if (focused)
    renderer_.strokeRoundedRect(r, 6.0f * scale, std::max(1.5f, 3.0f * scale), Rgba::hex(0x3fa9f5, 200));
}

}  // namespace dh::render
