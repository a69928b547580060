/*
 * Checks the conversions between numbers or dates and text in both directions. The first tests
 * compare formatter output with expected strings, the middle ones cover rounding and parsing, and
 * others feed formatted text back into the parsers to see what survives. Many cases run under both
 * the invariant and the German culture, which here differ in the decimal separator. The tests
 * share no changing state, and the random ones use fixed seeds, so a failing value comes up again
 * on the next run.
 */
#include "engine/core/number_text.hpp"
#include "engine/core/round_trip_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace dh {
namespace {

// The culture is looked up on the first call and then kept in a static, so the returned reference
// stays valid for the whole run. The parse table below relies on that when it stores `&german()`.
// The name must be known to `Culture::named`, because the result is dereferenced straight away.
const Culture& german() {
  static const Culture culture = *Culture::named("de-DE");
  return culture;
}

// `digits` counts significant digits, not decimals: 12.345 with 3 digits is expected as 12.3, and
// 0.0001234 with 2 digits as 0.00012.
struct GeneralCase {
  double value;
  int digits;
  const char* invariant;
  const char* german;
};

// The choice between plain and exponent form follows the rounded value. 999.96 at 3 digits rounds
// to 1000, which needs four digits before the point, so it becomes 1E+03, while 999.4 stays 999.
// On the small side 0.0001234 is still plain and 0.00001234 is not. The exponent has a sign and at
// least two digits.
TEST(NumberText, GeneralFormatRoundsToSignificantDigitsAndSwitchesToExponentForm) {
  const GeneralCase cases[] = {
      {0.5, 2, "0.5", "0,5"},
      {0.123, 2, "0.12", "0,12"},
      {0.999, 2, "1", "1"},
      {0.145, 2, "0.15", "0,15"},  // a decimal half rounds up as written, not as stored
      {0.0001234, 2, "0.00012", "0,00012"},
      {0.00001234, 2, "1.2E-05", "1,2E-05"},
      {99, 2, "99", "99"},
      {100, 2, "1E+02", "1E+02"},
      {12345, 2, "1.2E+04", "1,2E+04"},
      {-0.5, 2, "-0.5", "-0,5"},
      {999.96, 3, "1E+03", "1E+03"},
      {999.4, 3, "999", "999"},
      {1.234567, 3, "1.23", "1,23"},
      {12.345, 3, "12.3", "12,3"},
      {2.5, 3, "2.5", "2,5"},
      {123, 3, "123", "123"},
      {1234, 3, "1.23E+03", "1,23E+03"},
      {0.25, 1, "0.3", "0,3"},
      {-5, 1, "-5", "-5"},
      {-50, 1, "-5E+01", "-5E+01"},
      {0.05, 1, "0.05", "0,05"},
      {0.95, 1, "1", "1"},
      {9.5, 1, "1E+01", "1E+01"},
      {0, 3, "0", "0"},
      {1e300, 3, "1E+300", "1E+300"},
      {0.000012, 2, "1.2E-05", "1,2E-05"},
  };
  // The failure message repeats the value and the digit count, since several rows share nearly the
  // same number and differ just in precision.
  for (const GeneralCase& c : cases) {
    EXPECT_EQ(formatGeneral(c.value, c.digits, Culture::invariant()), c.invariant)
        << c.value << " G" << c.digits;
    EXPECT_EQ(formatGeneral(c.value, c.digits, german()), c.german) << c.value << " G" << c.digits;
  }
}

// Infinity has one symbol in the formatters tried here, with a plain minus in front when negative,
// and the German culture gives the same text. NaN is spelled in letters.
TEST(NumberText, NonFiniteValuesUseTheSymbols) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(formatGeneral(inf, 2, Culture::invariant()), "\xE2\x88\x9E");
  EXPECT_EQ(formatRoundTrip(-inf, Culture::invariant()), "-\xE2\x88\x9E");
  EXPECT_EQ(formatRoundTrip(std::numeric_limits<double>::quiet_NaN(), Culture::invariant()), "NaN");
  EXPECT_EQ(formatFloatG7(std::numeric_limits<float>::infinity()), "\xE2\x88\x9E");
  EXPECT_EQ(formatFixed0(-inf, german()), "-\xE2\x88\x9E");
}

// The expected text is the shortest one that reads back as the same double. 0.1 + 0.2 needs all
// its 17 digits, and 1234567890123456.7 is stored as ...456.75, which .8 identifies with a single
// decimal. Plain form lasts up to 1e16 and down to 0.0001. Negative zero keeps its sign.
TEST(NumberText, DoubleRoundTripTextIsShortestWithExponentFromSeventeen) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {0.5, "0.5"},
      {-60, "-60"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e15, "1000000000000000"},
      {1e16, "10000000000000000"},
      {1e17, "1E+17"},
      {1234567890123456.7, "1234567890123456.8"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1.5e-7, "1.5E-07"},
      {-0.0, "-0"},
      {0.0, "0"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
      {5e-324, "5E-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatRoundTrip(c.value, Culture::invariant()), c.text) << c.text;
  // The culture changes the separator and leaves the exponent part alone.
  EXPECT_EQ(formatRoundTrip(1.5, german()), "1,5");
  EXPECT_EQ(formatRoundTrip(1.5e-7, german()), "1,5E-07");
}

// Shortest is judged among floats, which lie further apart than doubles. 123456789.0f is stored as
// 123456792, and eight digits are enough to identify it, so the text is 123456790 with a filler
// zero. Exponent form starts at 1e9 here, against 1e17 for doubles.
TEST(NumberText, FloatRoundTripTextIsShortestForFloatsWithExponentFromNine) {
  const struct {
    // The field must be a float so that the float version of `formatRoundTrip` is called. Widened
    // to double, 0.1f would need many more digits than "0.1".
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {1.1f, "1.1"},
      {16777216.0f, "16777216"},
      {123456789.0f, "123456790"},
      {1e9f, "1E+09"},
      {50400002048.0f, "5.04E+10"},
      {3.4028235e38f, "3.4028235E+38"},
      {1e-5f, "1E-05"},
      {0.0001f, "0.0001"},
      {-2.5f, "-2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatRoundTrip(c.value, Culture::invariant()), c.text) << c.text;
  EXPECT_EQ(formatRoundTrip(0.1f, german()), "0,1");
}

// Seven significant digits are kept whether or not they identify the float: 16777216 becomes
// 1.677722E+07, which stands for 16777220. A number with seven digits before the point is still
// plain, one with eight takes the exponent form. Unlike the round-trip text, negative zero loses
// its sign.
TEST(NumberText, LegacyFloatTextKeepsSevenDigits) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {16777216.0f, "1.677722E+07"},
      {1e7f, "1E+07"},
      {50400002048.0f, "5.04E+10"},
      {3.14159265f, "3.141593"},
      {1000000.5f, "1000001"},  // an exact half of the seventh digit rounds away from zero
      {-1000000.5f, "-1000001"},
      {0.0001f, "0.0001"},
      {1e-5f, "1E-05"},
      {-0.0f, "0"},
      {0.0f, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFloatG7(c.value), c.text) << c.text;
  // The calls above pass no culture and get a point as separator; naming a culture replaces it.
  EXPECT_EQ(formatFloatG7(3.14159265f, german()), "3,141593");
}

// Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3, where `roundHalfEven` below gives
// 2 and -2. The sign survives even when the digits round to nothing: -0.4 becomes "-0". Large
// values are written out in full, without an exponent.
TEST(NumberText, FixedWithoutDecimalsRoundsHalvesAwayFromZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1234.4, "1234"},   {9999.6, "10000"}, {0.5, "1"},      {1.5, "2"},
      {2.5, "3"},         {-2.5, "-3"},      {0.4, "0"},      {-0.4, "-0"},
      {0.0, "0"},         {0.05, "0"},       {999.5, "1000"}, {1e20, "100000000000000000000"},
      {-1234.5, "-1235"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFixed0(c.value, Culture::invariant()), c.text) << c.value;
    // The same text is expected because there are no decimals, hence no separator, and thousands
    // are not grouped either.
    EXPECT_EQ(formatFixed0(c.value, german()), c.text) << c.value;
  }
}

// The padding counts digits and leaves out the sign, so -5 becomes "-05". Two is a minimum width:
// 123 is not cut.
TEST(NumberText, TwoDigitPadding) {
  EXPECT_EQ(formatD2(5), "05");
  EXPECT_EQ(formatD2(0), "00");
  EXPECT_EQ(formatD2(59), "59");
  EXPECT_EQ(formatD2(123), "123");
  EXPECT_EQ(formatD2(-5), "-05");
  // The magnitude of LLONG_MIN does not fit in a long long, so a formatter that simply negated its
  // argument would overflow here.
  EXPECT_EQ(formatD2(LLONG_MIN), "-9223372036854775808");
}

TEST(NumberText, RoundingHalvesToEven) {
  const struct {
    double value;
    double rounded;
  } cases[] = {{0.5, 0},
               {1.5, 2},
               {2.5, 2},
               {3.5, 4},
               {-1.5, -2},
               {-2.5, -2},
               {2.4, 2},
               {2.6, 3},
               {-2.6, -3},
               {0.49999999999999994, 0},
               {4503599627370497.0, 4503599627370497.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    // Narrowing changes some inputs but not the expectation: 0.49999999999999994 becomes exactly
    // 0.5f, a tie that goes to 0 as well.
    EXPECT_EQ(roundHalfEven(static_cast<float>(c.value)), static_cast<float>(c.rounded)) << c.value;
  }
  // Zero and negative zero compare equal, so the table cannot see the sign; `signbit` can. NaN
  // equals nothing, itself included, and needs its own check too.
  EXPECT_TRUE(std::signbit(roundHalfEven(-0.5)));
  EXPECT_TRUE(std::signbit(roundHalfEven(-0.4f)));
  EXPECT_TRUE(std::isnan(roundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

// Casting a float that an int cannot hold is undefined in C++, so the function has to deal with
// such values itself: 3e9 lies above INT_MAX and gives INT_MAX, -3e9 gives INT_MIN, and NaN gives
// 0.
TEST(NumberText, RoundToIntHalvesToEvenAndSaturates) {
  EXPECT_EQ(roundToInt(0.5f), 0);
  EXPECT_EQ(roundToInt(1.5f), 2);
  EXPECT_EQ(roundToInt(2.5f), 2);
  EXPECT_EQ(roundToInt(-2.5f), -2);
  EXPECT_EQ(roundToInt(-2.6f), -3);
  EXPECT_EQ(roundToInt(3e9f), INT_MAX);
  EXPECT_EQ(roundToInt(-3e9f), INT_MIN);
  EXPECT_EQ(roundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Apart from white space around it, the whole text must be a number: "12abc" and "1 2" are
// refused. Too large or too small is not an error, so "1e400" gives infinity and "1e-400" gives 0.
// Thousands marks are not accepted.
TEST(NumberText, ParsesNumbersInTheGivenCulture) {
  const struct {
    const char* text;
    const Culture* culture;
    std::optional<double> value;
  } cases[] = {
      {"0.5", &Culture::invariant(), 0.5},
      {"0,5", &german(), 0.5},
      {"0.5", &german(), std::nullopt},  // the other culture's separator is not a thousands mark
      {"1,5", &Culture::invariant(), std::nullopt},
      {"1,000", &Culture::invariant(), std::nullopt},
      {" 12 ", &Culture::invariant(), 12.0},
      {"\t-3.25\n", &Culture::invariant(), -3.25},
      {"+7", &Culture::invariant(), 7.0},
      {"1E+03", &Culture::invariant(), 1000.0},
      {"1,2E-05", &german(), 1.2e-5},
      {"2e3", &Culture::invariant(), 2000.0},
      {"5.", &Culture::invariant(), 5.0},
      {".5", &Culture::invariant(), 0.5},
      {"1e400", &Culture::invariant(), std::numeric_limits<double>::infinity()},
      {"-1e400", &Culture::invariant(), -std::numeric_limits<double>::infinity()},
      {"1e-400", &Culture::invariant(), 0.0},
      {"\xE2\x88\x9E", &Culture::invariant(), std::numeric_limits<double>::infinity()},
      {"-\xE2\x88\x9E", &german(), -std::numeric_limits<double>::infinity()},
      {"-Infinity", &Culture::invariant(), -std::numeric_limits<double>::infinity()},
      {"", &Culture::invariant(), std::nullopt},
      {"  ", &Culture::invariant(), std::nullopt},
      {"-", &Culture::invariant(), std::nullopt},
      {".", &Culture::invariant(), std::nullopt},
      {"1e", &Culture::invariant(), std::nullopt},
      {"1e+", &Culture::invariant(), std::nullopt},
      {"abc", &Culture::invariant(), std::nullopt},
      {"12abc", &Culture::invariant(), std::nullopt},
      {"1 2", &Culture::invariant(), std::nullopt},
      {"--1", &Culture::invariant(), std::nullopt},
      {"0x10", &Culture::invariant(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDouble(c.text, *c.culture), c.value) << '"' << c.text << '"';
    const std::optional<float> asFloat = parseFloat(c.text, *c.culture);
    // Both parsers must agree on what counts as a number. This has to stop the test on a mismatch,
    // because `*asFloat` below needs a value.
    ASSERT_EQ(asFloat.has_value(), c.value.has_value()) << '"' << c.text << '"';
    // Among the rows with a value, just the "1e-400" one falls below this bound, so its float
    // result is not compared.
    if (c.value && std::fabs(*c.value) > 1e-300) {
      EXPECT_EQ(*asFloat, static_cast<float>(*c.value)) << '"' << c.text << '"';
    }
  }
  EXPECT_TRUE(std::isnan(*parseDouble("NaN", Culture::invariant())));
  EXPECT_TRUE(std::isnan(*parseFloat("nan", german())));
  EXPECT_TRUE(std::signbit(*parseDouble("-0", Culture::invariant())));
  // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the overflow is judged by
  // the target type.
  EXPECT_EQ(parseFloat("1e39", Culture::invariant()), std::numeric_limits<float>::infinity());
}

TEST(NumberText, FloatParsingRoundsOnceToTheNearestFloat) {
  // Read through a double first, this text would round twice and land one float too high.
  EXPECT_EQ(parseFloat("1.00000005960464477539062500001", Culture::invariant()), 1.00000011920928955078125f);
  // This text lies exactly halfway between 1 and the next float, and the tie goes to the even
  // neighbour, 1. The final digit of the text above puts it just past halfway, so there the upper
  // neighbour is nearer.
  EXPECT_EQ(parseFloat("1.000000059604644775390625", Culture::invariant()), 1.0f);
}

// Random bit patterns spread over the whole exponent range, including very small values that
// evenly drawn numbers would miss. The results are compared as bits, because == would accept 0 for
// -0.
TEST(NumberText, RoundTripTextsReadBackExactly) {
  std::mt19937_64 bits(12345);
  for (const Culture* culture : {&Culture::invariant(), &german()}) {
    for (int i = 0; i < 2000; ++i) {
      const double d = std::bit_cast<double>(bits());
      // Infinities and NaN are left out: a NaN's exact bits cannot be recovered from the text
      // "NaN". Skipping here also skips the float half of this round.
      if (!std::isfinite(d)) continue;
      const std::optional<double> back = parseDouble(formatRoundTrip(d, *culture), *culture);
      ASSERT_TRUE(back.has_value()) << formatRoundTrip(d, *culture);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(d))
          << formatRoundTrip(d, *culture);

      // The cast keeps the low 32 bits of a fresh draw, which gives a float pattern unrelated to
      // `d`.
      const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
      if (!std::isfinite(f)) continue;
      const std::optional<float> backF = parseFloat(formatRoundTrip(f, *culture), *culture);
      ASSERT_TRUE(backF.has_value()) << formatRoundTrip(f, *culture);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(*backF), std::bit_cast<std::uint32_t>(f))
          << formatRoundTrip(f, *culture);
    }
  }
}

TEST(NumberText, RoundTripIntoABufferWritesTheSameTextAsTheString) {
  // The table's edges (exponent form from 17 and from -5, signs, zeros, the extremes, the symbols),
  // times near now in seconds from the year 1, and random bit patterns, in both separators.
  std::vector<double> values = {0.1, 0.5, -60, 123.456, 0.1 + 0.2, 1e15, 1e16, 1e17, 1234567890123456.7,
                                0.0001, 0.00001, 1.5e-7, -0.0, 0.0, 1.7976931348623157e308, -5e-324,
                                99999999999999999.0, 12345678901234567.0, 63900000000.0, 63900000000.833336,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 bits(777);
  // Nothing is filtered out this time. The comparison is between two texts, so NaN patterns can be
  // checked like other values.
  for (int i = 0; i < 2000; ++i) values.push_back(std::bit_cast<double>(bits()));
  // Steps of 50/60 produce fractions that doubles of this size hold only roughly, which gives long
  // texts such as 63900000000.833336 for i = 1.
  for (int i = 0; i < 200; ++i) values.push_back(63900000000.0 + static_cast<double>(i) * 50.0 / 60.0);
  // One buffer serves all values without being cleared, so the returned text must end where the
  // new number ends. Leftovers of a longer one would show up as a mismatch.
  std::array<char, kRoundTripChars> buffer{};
  for (const Culture* culture : {&Culture::invariant(), &german()})
    for (const double v : values) EXPECT_EQ(formatRoundTripInto(v, buffer, *culture), formatRoundTrip(v, *culture)) << v;
}

TEST(NumberText, LegacyFloatTextReadsBackWithinSevenDigits) {
  for (float f : {0.1f, 123.456f, 98765.4321f, 16777216.0f, 3.3e20f, 7.7e-12f}) {
    const std::optional<float> back = parseFloat(formatFloatG7(f), Culture::invariant());
    ASSERT_TRUE(back.has_value());
    // Seven digits are off by at most half a unit in the seventh, a relative error of 5e-7, so
    // 1e-6 leaves room. 16777216 reads back as 16777220: off by 4, with about 16.8 allowed.
    EXPECT_NEAR(*back, f, std::fabs(f) * 1e-6f) << formatFloatG7(f);
  }
}

// Spaces around the number and one leading sign are accepted. One step beyond either end of the
// type gives no value, unlike `parseDouble`, which turns overflow into infinity.
TEST(NumberText, ParsesWholeNumbers) {
  EXPECT_EQ(parseInt("42"), 42);
  EXPECT_EQ(parseInt(" -7 "), -7);
  EXPECT_EQ(parseInt("+3"), 3);
  EXPECT_EQ(parseInt("0"), 0);
  EXPECT_EQ(parseInt("2147483647"), INT32_MAX);
  EXPECT_EQ(parseInt("-2147483648"), INT32_MIN);
  for (const char* bad :
       {"2147483648", "-2147483649", "1.0", "", " ", "+", "-", "+-1", "12a", "0x10", "1 000"})
    EXPECT_EQ(parseInt(bad), std::nullopt) << '"' << bad << '"';
  EXPECT_EQ(parseInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(parseInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parseInt64("9223372036854775808"), std::nullopt);
  EXPECT_EQ(parseInt64("2147483648"), 2147483648LL);
}

// The text is month/day/year with a 24-hour clock and leading zeros. These cases have zero
// milliseconds, since the text could not bring others back and the parsed time would differ from
// `t`.
TEST(NumberText, GeneralDateFormatAndParse) {
  const struct {
    CivilTime civil;
    const char* text;
  } cases[] = {
      {{2024, 2, 29, 13, 5, 9, 0}, "02/29/2024 13:05:09"},
      {{1, 1, 1, 0, 0, 0, 0}, "01/01/0001 00:00:00"},
      {{9999, 12, 31, 23, 59, 59, 0}, "12/31/9999 23:59:59"},
      {{1970, 1, 1, 0, 0, 0, 0}, "01/01/1970 00:00:00"},
  };
  for (const auto& c : cases) {
    const DateTime t = *DateTime::fromCivil(c.civil, DateTimeKind::local);
    EXPECT_EQ(formatGeneralDate(t), c.text);
    EXPECT_EQ(parseGeneralDate(c.text), t) << c.text;
  }
  // Milliseconds are not part of the text.
  EXPECT_EQ(formatGeneralDate(*DateTime::fromCivil({2020, 6, 1, 8, 30, 0, 999})), "06/01/2020 08:30:00");
}

// The layout must match to the character, and spaces around it are not trimmed as they are for
// numbers. "01/01/2024 1:00:000" has the right length but its colons in the wrong places;
// "02/29/2023 00:00:00" has the right shape but names a day that does not exist.
TEST(NumberText, GeneralDateParserRefusesAnythingElse) {
  for (const char* bad :
       {"", "none", "2/29/2024 13:05:09", "02/29/2024 13:05", "02/29/2024 13:05:09 ", " 02/29/2024 13:05:09",
        "02-29-2024 13:05:09", "02/29/2024T13:05:09", "02/30/2024 00:00:00", "02/29/2023 00:00:00",
        "13/01/2024 00:00:00", "00/01/2024 00:00:00", "01/01/0000 00:00:00", "01/01/2024 24:00:00",
        "01/01/2024 23:60:00", "01/01/2024 23:59:60", "0a/01/2024 00:00:00", "01/01/2024 1:00:000",
        "+1/01/2024 00:00:00"})
    EXPECT_EQ(parseGeneralDate(bad), std::nullopt) << '"' << bad << '"';
}

}  // namespace
}  // namespace dh
