#pragma once
// Fitting a text to its box: the words are wrapped greedily at the box's width, and when the lines
// are too wide (one long word, a language without spaces) or too many for its height, the whole
// text is drawn smaller, down to a floor. Widths and the line height are measured at full size and
// scale with it, so no text is measured twice.
#include <cstddef>
#include <span>

namespace dh::ui {

struct FitWord {
  float width = 0.0f;      // at full size, trailing spaces included
  bool lineBreak = false;  // an explicit line break follows it
};

struct TextFit {
  float scale = 1.0f;  // of the font size
  std::size_t lines = 0;
  bool fits = true;  // false: even at the floor the text overflows its box (drawn at the floor)
};

// Lines that greedy wrapping at `width` makes of the words at `scale`; the widest line goes to
// `widest`. A word wider than the box stays on a line of its own.
[[nodiscard]] std::size_t wrappedLines(std::span<const FitWord> words, float width, float scale, float& widest);

// The largest scale from 1 down to `minScale`, in steps of 5 %, at which the wrapped text fits the
// box: no line wider than `width`, and more than one line only as many as `height` takes at
// `lineHeight` each (a single line may stand a little taller than its box).
[[nodiscard]] TextFit fitText(std::span<const FitWord> words, float lineHeight, float width, float height,
                              float minScale = 0.55f);

}  // namespace dh::ui
