/*
 * Finds a scale at which a text fits its box by wrapping the premeasured words again at each
 * smaller scale. The wrapping reports line count and widest line, and the fit checks both against
 * the box.
 */
#include "engine/ui/text_fit.hpp"

#include <algorithm>

namespace dh::ui {

std::size_t wrappedLines(std::span<const FitWord> words, float width, float scale, float& widest) {
  std::size_t lines = 0;
  std::size_t inLine = 0;
  float line = 0.0f;
  widest = 0.0f;
  for (const FitWord& w : words) {
    const float ww = w.width * scale;
    // The half unit absorbs rounding. At width 100, words of 60 and 50 make 110 and wrap; the
    // first word of a line is never wrapped.
    if (inLine > 0 && line + ww > width + 0.5f) {
      ++lines;
      widest = std::max(widest, line);
      inLine = 0;
      line = 0.0f;
    }
    ++inLine;
    line += ww;
    if (w.lineBreak) {
      ++lines;
      widest = std::max(widest, line);
      inLine = 0;
      line = 0.0f;
    }
  }
  // An empty text counts as one line, while a final line break adds none.
  if (inLine > 0 || lines == 0) {
    ++lines;
    widest = std::max(widest, line);
  }
  return lines;
}

TextFit fitText(std::span<const FitWord> words, float lineHeight, float width, float height, float minScale) {
  TextFit fit;
  for (float scale = 1.0f;; scale -= 0.05f) {
    // Clamped so the last try is exactly at the floor, where the loop ends whether or not the text
    // fits.
    const float s = std::max(scale, minScale);
    float widest = 0.0f;
    const std::size_t lines = wrappedLines(words, width, s, widest);
    // One line may stand a little taller than its box (the font's leading); more lines must fit.
    const bool ok = widest <= width + 0.5f &&
                    (lines == 1 || static_cast<float>(lines) * lineHeight * s <= height + 0.5f);
    fit = {s, lines, ok};
    if (ok || s <= minScale) return fit;
  }
}

}  // namespace dh::ui
