/*
 * Compares what the amount formatters produce with tables of exact strings, so a changed rounding
 * rule or band edge shows up as one failing row. The formatters take the culture as an argument:
 * the invariant one gives a decimal point, de-DE a comma. Many rows sit just beside the value
 * where a suffix, a digit count or the exponent form takes over. Rows are checked with EXPECT, so
 * one run reports every wrong row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/culture.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/to_large_numbers.hpp"

namespace dh::game {
namespace {

struct TextCase {
  // An integer literal in a braced row compiles only if a float holds it exactly; all whole
  // numbers up to 16777216 qualify.
  float value;
  std::string text;
};

TEST(FloatExtension, Format) {
  const Culture& c = Culture::invariant();
  // Three significant digits turn 999.96 into 1.00 x 10^3, which is written 1E+03. The same
  // happens after scaling: 999600 / 1000 = 999.6 gives 1E+03K. Past the last suffix the number
  // itself grows, so 1e25 / 1e21 = 10000 reads 1E+04cc.
  const std::vector<TextCase> cases = {
      {0, "0"},
      {0.5f, "0.5"},
      {0.123f, "0.12"},
      {0.999f, "1"},
      {1, "1"},
      {1.234f, "1.23"},
      {12.34f, "12.3"},
      {123.4f, "123"},
      {999.4f, "999"},
      {999.96f, "1E+03"},
      // The whole-number band starts at 1000 itself and ends just below 10000.
      {1000, "1000"},
      {9999, "9999"},
      {1234.4f, "1234"},
      {9999.6f, "10000"},
      {10000, "10K"},
      {12345, "12.3K"},
      {999600, "1E+03K"},
      {1234567, "1.23M"},
      {2.5e9f, "2.5B"},
      {1e12f, "1T"},
      {1e15f, "1aa"},
      {1e18f, "1bb"},
      {1e21f, "1cc"},
      {-1500, "-1500"},
      {-0.5f, "-0.5"},
      {1e25f, "1E+04cc"},
      // F0 rounds halves away from zero; the general forms switch to exponents below 10^-4.
      {1234.5f, "1235"},
      {1000.5f, "1001"},
      {0.0001f, "0.0001"},
      {0.000012f, "1.2E-05"},
      {1.125f, "1.13"},
  };
  for (const auto& k : cases) EXPECT_EQ(FloatExtension::Format(k.value, c), k.text) << k.value;
}

TEST(FloatExtension, FormatWholeShowsTheWholeAmountHeldNeverMore) {
  const Culture& c = Culture::invariant();
  // Digits are cut toward zero instead of rounded: 12399 / 1000 = 12.399 reads 12.3K, and -6.67
  // reads -6.
  const std::vector<TextCase> cases = {
      {0, "0"},
      {0.5f, "0.5"},  // a positive amount below one keeps its fraction rather than reading 0
      {1, "1"},
      {6.67f, "6"},
      {3.999f, "3"},
      {179, "179"},
      {999.96f, "999"},  // never rounds up into "1E+03"
      {1234.9f, "1234"},
      {9999.9f, "9999"},
      {10000, "10K"},
      {12345, "12.3K"},
      {12399, "12.3K"},
      {999600, "999K"},  // cut down: the held amount is not yet a million
      {1234567, "1.23M"},
      {1e12f, "999B"},  // 1e12f is 999,999,995,904
      {-6.67f, "-6"},
      {-12345, "-12.3K"},
  };
  for (const auto& k : cases) EXPECT_EQ(FloatExtension::FormatWhole(k.value, c), k.text) << k.value;
  const auto german = Culture::named("de-DE");
  ASSERT_TRUE(german);
  EXPECT_EQ(FloatExtension::FormatWhole(12345, *german), "12,3K");
  EXPECT_EQ(FloatExtension::FormatWhole(4321.9f, *german), "4321");
}

TEST(FloatExtension, EthernityFormat) {
  const Culture& c = Culture::invariant();
  // One significant digit is kept outside the whole-number band, so -50 reads -5E+01. The infinity
  // sign starts at 100000 itself; 99999 still rounds to 100K.
  const std::vector<TextCase> cases = {{0, "0"},           {0.25f, "0.3"},  {-5, "-5"},     {-50, "-5E+01"},
                                       {5, "5"},           {1500, "1500"},  {50000, "50K"}, {99999, "100K"},
                                       {100000, "\u221e"}, {1e9f, "\u221e"}};
  for (const auto& k : cases) EXPECT_EQ(FloatExtension::EthernityFormat(k.value, c), k.text) << k.value;
}

TEST(FloatExtension, UsesTheCulturesDecimalSeparator) {
  const auto german = Culture::named("de-DE");
  ASSERT_TRUE(german);
  EXPECT_EQ(FloatExtension::Format(0.5f, *german), "0,5");
  EXPECT_EQ(FloatExtension::Format(12345, *german), "12,3K");
}

TEST(FloatExtension, NiceNumber) {
  // The step grows with the size: 2345 goes to the nearest ten, its half upwards, and 5678 to the
  // nearest hundred.
  const std::vector<std::pair<float, float>> cases = {{1234, 1230}, {2345, 2350},   {5678, 5700}, {17, 17},
                                                      {0.4f, 0},    {-1234, -1230}, {0, 0}};
  for (const auto& [in, out] : cases) EXPECT_EQ(FloatExtension::NiceNumber(in), out) << in;
}

TEST(ToLargeNumbers, Convert) {
  const Culture& c = Culture::invariant();
  EXPECT_EQ(ToLargeNumbers::Convert(1500, c), "1.5 K");
  // The space before the suffix stays even when the suffix is empty.
  EXPECT_EQ(ToLargeNumbers::Convert(999, c), "999 ");
  EXPECT_EQ(ToLargeNumbers::Convert(2147483647, c), "2.15 B");
  EXPECT_EQ(ToLargeNumbers::Convert(1500.0f, c), "1.5 K");
  EXPECT_EQ(ToLargeNumbers::Convert(999.0f, c), "999 ");
  // A negative amount is not scaled, whatever its size.
  EXPECT_EQ(ToLargeNumbers::Convert(-5000, c), "-5000 ");
  // Each suffix starts at its own power of 1000.
  const std::vector<TextCase> bounds = {{999.0f, "999 "}, {1000.0f, "1 K"}, {999999.0f, "1000 K"},
                                        {1e6f, "1 M"},    {1e9f, "1 B"},    {999.994f, "999.99 "}};
  for (const auto& k : bounds) EXPECT_EQ(ToLargeNumbers::Convert(k.value, c), k.text) << k.value;
  EXPECT_EQ(ToLargeNumbers::Convert(1000, c), "1 K");
  EXPECT_EQ(ToLargeNumbers::Convert(1000000, c), "1 M");
  const std::string beyond = ToLargeNumbers::Convert(1e21f, c);
  // The float nearest to 1e21 is not exactly 1e21, so only the leading digits and the suffix are
  // compared.
  EXPECT_EQ(beyond.substr(0, 7), "1000000") << "the last suffix stays";
  EXPECT_EQ(beyond.substr(beyond.size() - 2), " Q");
}

}  // namespace
}  // namespace dh::game
