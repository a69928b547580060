// Fitting a text to its box: wrapping first, then shrinking the whole text, down to a floor.
#include "engine/ui/text_fit.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dh::ui {
namespace {

TEST(TextFit, WrapsGreedilyAndKeepsAnOverlongWordOnItsOwnLine) {
  const std::vector<FitWord> words = {{40, false}, {40, false}, {40, false}};
  float widest = 0.0f;
  // Word widths simply add up: 3 * 40 = 120 fits a width of 120. At 100 the third word wraps,
  // leaving 80 as the widest line.
  EXPECT_EQ(wrappedLines(words, 120.0f, 1.0f, widest), 1u);
  EXPECT_FLOAT_EQ(widest, 120.0f) << "exactly the width still fits";
  EXPECT_EQ(wrappedLines(words, 100.0f, 1.0f, widest), 2u);
  EXPECT_FLOAT_EQ(widest, 80.0f);
  const std::vector<FitWord> longWord = {{30, false}, {200, false}, {30, false}};
  // The long word gets a line to itself and `widest` reports its full 200, more than the width
  // allowed, so the line count alone does not tell whether a text fits.
  EXPECT_EQ(wrappedLines(longWord, 100.0f, 1.0f, widest), 3u);
  EXPECT_FLOAT_EQ(widest, 200.0f);
  const std::vector<FitWord> broken = {{10, true}, {10, false}};
  EXPECT_EQ(wrappedLines(broken, 100.0f, 1.0f, widest), 2u) << "an explicit break starts a line";
  EXPECT_EQ(wrappedLines({}, 100.0f, 1.0f, widest), 1u) << "an empty text is one empty line";
}

TEST(TextFit, ShrinksOnlyWhatDoesNotFitAndSaysWhenEvenTheFloorOverflows) {
  struct Case {
    std::vector<FitWord> words;
    float width, height;
    float scale;  // expected
    bool fits;
    const char* why;
  };
  const float line = 40.0f;
  // The expected scales are steps below the exact quotient: 100 / 120 = 0.833 gives 0.8, and 100 /
  // 180 = 0.556 gives 0.55. A word of 200 would need 0.5, under the floor.
  const std::vector<Case> cases = {
      {{{80, false}}, 100, 40, 1.0f, true, "fits as it is"},
      {{{80, false}}, 100, 30, 1.0f, true, "one line may stand a little taller than its box"},
      {{{200, false}}, 100, 40, 0.55f, false, "a single word at twice the width: too big even at the floor"},
      {{{110, false}}, 100, 40, 0.9f, true, "a word 10 % too wide: 90 %"},
      {{{60, false}, {60, false}}, 100, 80, 1.0f, true, "two lines in a box of two lines"},
      {{{60, false}, {60, false}}, 100, 40, 0.8f, true, "two words that fit one line at 80 %"},
      {{{60, false}, {60, false}, {60, false}}, 100, 40, 0.55f, true, "three words on one line at 55 %"},
  };
  for (const Case& c : cases) {
    const TextFit fit = fitText(c.words, line, c.width, c.height);
    EXPECT_NEAR(fit.scale, c.scale, 1e-4f) << c.why;
    // The scale cannot stand in for this flag: 0.55 is returned both for a text that fits and for
    // one that does not.
    EXPECT_EQ(fit.fits, c.fits) << c.why;
  }
}

}  // namespace
}  // namespace dh::ui
