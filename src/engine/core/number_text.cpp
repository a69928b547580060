/*
 * Turns numbers and dates into text and back, using only the decimal separator of a Culture. To
 * format, std::to_chars writes scientific text, fromScientific() splits it into a Decimal, any
 * rounding works on those decimal digits, and layoutGeneral() or formatFixed0() lays them out. To
 * parse a floating value, scanNumber() checks the text and rewrites it for std::from_chars. NaN
 * and the infinities leave both paths before any digits are handled, and malformed text gives an
 * empty optional.
 */
#include "engine/core/number_text.hpp"
#include "engine/core/round_trip_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

namespace dh {
namespace {

constexpr std::string_view infinitySymbol = "\xE2\x88\x9E";  // ∞
constexpr std::string_view nanSymbol = "NaN";

// A finite value as decimal digits: value = 0.d1d2d3... x 10^(exponent + 1), no leading zeros.
// Empty digits mean zero.
struct Decimal {
  std::string digits;
  int exponent = 0;  // the power of ten of the first digit
};

// "1.25e+03" gives the digits "125" and the exponent 3. Zero, as in "0.00e+00", ends with empty
// digits, which the layout code tests for.
Decimal fromScientific(std::string_view text) {
  // "d.ddde+XX" or "de-XX", as std::to_chars writes it in scientific form.
  Decimal d;
  const std::size_t e = text.find('e');
  for (char ch : text.substr(0, e))
    if (ch != '.') d.digits += ch;
  // std::from_chars takes no leading '+', so it is stepped over; otherwise the exponent would stay
  // 0.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), d.exponent);
  if (d.digits.find_first_not_of('0') == std::string::npos) d.digits.clear();
  return d;
}

// The magnitude rounded to `count` significant digits (correctly, from the exact binary value).
Decimal roundedDigits(double magnitude, int count) {
  char buffer[64];
  // The precision counts the digits after the point, and one more stands before it, hence count -
  // 1.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, count - 1);
  return fromScientific({buffer, static_cast<std::size_t>(result.ptr - buffer)});
}

// The fewest digits that read back as the same T, so the type matters: 0.1f gives "1", but widened
// to double first it would give "10000000149011612".
template <class T>
Decimal shortestDigits(T magnitude) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  return fromScientific({buffer, static_cast<std::size_t>(result.ptr - buffer)});
}

// Keeps `keep` leading digits, rounding the rest away from zero when the first dropped digit is 5
// or more (the digits are already decimal, so a dropped "5000..." is an exact half).
void roundAwayFromZero(Decimal& d, int keep) {
  if (keep < 0 || static_cast<std::size_t>(keep) >= d.digits.size()) return;
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  for (; i >= 0; --i) {
    char& digit = d.digits[static_cast<std::size_t>(i)];
    if (digit != '9') {
      ++digit;
      break;
    }
    digit = '0';
  }
  // The carry ran past the front: 9.96 kept to two digits goes from "99" to "00" to "100", and the
  // exponent rises from 0 to 1, which is 10.0. The result is then one digit longer than `keep`.
  if (i < 0) {
    d.digits.insert(d.digits.begin(), '1');
    ++d.exponent;
  }
}

// layoutGeneral() prints every digit it is given, so without this 0.5 at two digits would show as
// 0.50.
void trimTrailingZeros(Decimal& d) {
  const std::size_t last = d.digits.find_last_not_of('0');
  d.digits.resize(last == std::string::npos ? 0 : last + 1);
}

// The general layout: plain when -5 < exponent < plainDigits, else d.dddE+XX.
std::string layoutGeneral(bool negative, const Decimal& d, int plainDigits, const Culture& c) {
  std::string out = negative ? "-" : "";
  if (d.digits.empty()) return out + "0";
  const int e = d.exponent;
  const auto count = static_cast<int>(d.digits.size());
  if (e > -5 && e < plainDigits) {
    if (e >= 0) {
      // 1234.5 has exponent 3, so four digits stand before the separator. 1200 is held as "12"
      // with exponent 3 and gets two zeros appended.
      const int whole = e + 1;
      out.append(d.digits, 0, static_cast<std::size_t>(std::min(whole, count)));
      if (whole > count) out.append(static_cast<std::size_t>(whole - count), '0');
      if (count > whole) {
        out += c.decimalSeparator;
        out.append(d.digits, static_cast<std::size_t>(whole));
      }
    } else {
      out += '0';
      out += c.decimalSeparator;
      // 0.00012 has exponent -4, so three zeros stand between the separator and the digits.
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out += d.digits;
    }
    return out;
  }
  out += d.digits[0];
  if (count > 1) {
    out += c.decimalSeparator;
    out.append(d.digits, 1);
  }
  out += e < 0 ? "E-" : "E+";
  const int magnitude = e < 0 ? -e : e;
  // The exponent has at least two digits: 1E+07, 1E-05, 1E+100.
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

// Gives nothing for a finite value, so callers can go on to the digit code, which needs an
// exponent to split at. A NaN shows no sign.
std::optional<std::string> nonFinite(double value) {
  if (std::isnan(value)) return std::string(nanSymbol);
  if (std::isinf(value)) return (value < 0 ? "-" : "") + std::string(infinitySymbol);
  return std::nullopt;
}

bool isWhite(char ch) {
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

std::string_view trimWhite(std::string_view s) {
  while (!s.empty() && isWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && isWhite(s.back())) s.remove_suffix(1);
  return s;
}

// Folds only A to Z; other bytes must match exactly, whatever the C locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto low = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

// A number text checked and rewritten for std::from_chars: "-123.45e-6" with '.' as separator.
struct NumberText {
  std::string normalized;
  bool negative = false;
  long long magnitudeOrder = 0;  // the power of ten of the first non-zero digit; meaningless for zero
  bool zero = true;
};

// Takes an optional sign, digits with at most one separator and an optional exponent, and must use
// up the whole text. With ',' as the separator "-12,50e+3" becomes "-12.50e3".
std::optional<NumberText> scanNumber(std::string_view s, const Culture& c) {
  NumberText n;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.negative = s[i++] == '-';
  if (n.negative) n.normalized += '-';
  std::string whole;
  std::string fraction;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') whole += s[i++];
  if (i < s.size() && s[i] == c.decimalSeparator) {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') fraction += s[i++];
  }
  // Digits on one side of the separator are enough: "5." and ".5" pass, a lone sign or separator
  // does not.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  long long exponent = 0;
  std::string exponentText;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // The cap keeps a very long exponent from overflowing. It affects only magnitudeOrder, since
      // exponentText keeps the digits as written.
      exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000LL);
      exponentText += s[i++];
    }
    if (negativeExponent) exponent = -exponent;
    exponentText.insert(0, negativeExponent ? "e-" : "e");
  }
  if (i != s.size()) return std::nullopt;
  n.normalized += whole.empty() ? "0" : whole;
  if (!fraction.empty()) n.normalized += '.' + fraction;
  n.normalized += exponentText;
  if (const std::size_t first = whole.find_first_not_of('0'); first != std::string::npos) {
    n.zero = false;
    // For "0012.5e3" two digits count from the first non-zero one, so the order is 2 - 1 + 3 = 4,
    // as 12500 is 1.25 x 10^4.
    n.magnitudeOrder = static_cast<long long>(whole.size() - first) - 1 + exponent;
  } else if (const std::size_t firstFraction = fraction.find_first_not_of('0');
             firstFraction != std::string::npos) {
    n.zero = false;
    // For "0.005e2" firstFraction is 2, so the order is -2 - 1 + 2 = -1, as 0.5 is 5 x 10^-1.
    n.magnitudeOrder = -static_cast<long long>(firstFraction) - 1 + exponent;
  }
  return n;
}

template <class T>
std::optional<T> parseFloating(std::string_view text, const Culture& c) {
  std::string_view s = trimWhite(text);
  bool negative = false;
  std::string_view unsignedPart = s;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    unsignedPart.remove_prefix(1);
  }
  // The words are matched before scanNumber(), which would refuse them for having no digits.
  if (unsignedPart == infinitySymbol || equalsIgnoringCase(unsignedPart, "infinity"))
    return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
  if (equalsIgnoringCase(unsignedPart, nanSymbol)) return std::numeric_limits<T>::quiet_NaN();

  const std::optional<NumberText> n = scanNumber(s, c);
  if (!n) return std::nullopt;
  T value{};
  const char* begin = n->normalized.data();
  const char* end = begin + n->normalized.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // std::from_chars reports both ends of the range with this one error and leaves `value` alone,
  // so the order has to decide: 1e400 has order 400, 1e-400 has order -400. The sign is kept even
  // on a zero.
  if (ec == std::errc::result_out_of_range) {
    // Too large becomes infinity and too small becomes zero, as IEEE rounding does.
    const T magnitude = !n->zero && n->magnitudeOrder > 0 ? std::numeric_limits<T>::infinity() : T{0};
    return n->negative ? -magnitude : magnitude;
  }
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// Unlike in parseFloating(), a number out of range is a failure here. "12.0" and "1e3" fail too,
// because characters remain after the digits.
template <class T>
std::optional<T> parseWhole(std::string_view text) {
  std::string_view s = trimWhite(text);
  // std::from_chars accepts '-' but not '+', so the plus is removed by hand. "+-5" must be refused
  // here, or it would then read as -5.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty() || (s.front() == '-' && s.size() == 1)) return std::nullopt;
  T value{};
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

// Does not check the length: the caller must make sure that at + count lies within the text. `out`
// is overwritten even when the read fails.
bool readDigits(std::string_view s, std::size_t at, std::size_t count, int& out) {
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

// Zero or fewer digits selects the round-trip form, and more than 17 count as 17. The digit count
// also limits the plain layout: 1234567 with 3 digits gives 1.23E+06.
std::string formatGeneral(double value, int significantDigits, const Culture& c) {
  if (significantDigits <= 0) return formatRoundTrip(value, c);
  if (auto text = nonFinite(value)) return *text;
  // The platform shows a double with 15 significant digits before it rounds to fewer, so a
  // decimal half such as 0.145 rounds up as it reads rather than down as it is stored.
  const int digits = std::min(significantDigits, 17);
  // 0.145 at two digits first becomes "145" and twelve zeros, then the dropped 5 rounds it up to
  // 0.15. A request for 16 or 17 digits starts from 17, as 15 would be too few.
  Decimal d = roundedDigits(std::fabs(value), digits <= 15 ? 15 : 17);
  roundAwayFromZero(d, digits);
  trimTrailingZeros(d);
  return layoutGeneral(std::signbit(value), d, digits, c);
}

// A double needs at most 17 digits to read back unchanged, so the plain layout reaches exponent
// 16: 1e16 is written out in full, 1e17 becomes 1E+17.
std::string formatRoundTrip(double value, const Culture& c) {
  if (auto text = nonFinite(value)) return *text;
  const Decimal d = shortestDigits(std::fabs(value));
  return layoutGeneral(std::signbit(value), d, std::max(static_cast<int>(d.digits.size()), 17), c);
}

// Gives the text of formatRoundTrip(double) without allocating, so a change to layoutGeneral() has
// to be repeated here. The view points into `out` and is good only while that array lives
// unchanged. The array must hold the longest result, 24 characters, as in
// -2.2250738585072014E-308.
std::string_view formatRoundTripInto(double value, std::array<char, kRoundTripChars>& out, const Culture& c) {
  std::size_t n = 0;
  auto put = [&](char ch) { out[n++] = ch; };
  auto text = [&](std::string_view t) {
    for (char ch : t) put(ch);
  };
  if (std::isnan(value)) {
    text(nanSymbol);
    return {out.data(), n};
  }
  if (std::signbit(value)) put('-');
  if (std::isinf(value)) {
    text(infinitySymbol);
    return {out.data(), n};
  }
  // The shortest digits as formatRoundTrip finds them ("d.ddde+XX"), then its layout.
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific).ptr;
  const char* e = std::find(static_cast<const char*>(sci), end, 'e');
  char digits[20];
  int count = 0;
  for (const char* p = sci; p != e; ++p)
    if (*p != '.') digits[count++] = *p;
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
  // Zero arrives as "0e+00". Its sign is already written, so negative zero reads "-0", as in
  // formatRoundTrip().
  if (std::all_of(digits, digits + count, [](char ch) { return ch == '0'; })) {
    put('0');
    return {out.data(), n};
  }
  const int plainDigits = std::max(count, 17);
  if (exponent > -5 && exponent < plainDigits) {
    if (exponent >= 0) {
      const int whole = exponent + 1;
      for (int i = 0; i < std::min(whole, count); ++i) put(digits[i]);
      for (int i = count; i < whole; ++i) put('0');
      if (count > whole) {
        put(c.decimalSeparator);
        for (int i = whole; i < count; ++i) put(digits[i]);
      }
    } else {
      put('0');
      put(c.decimalSeparator);
      for (int i = 0; i < -exponent - 1; ++i) put('0');
      for (int i = 0; i < count; ++i) put(digits[i]);
    }
    return {out.data(), n};
  }
  put(digits[0]);
  if (count > 1) {
    put(c.decimalSeparator);
    for (int i = 1; i < count; ++i) put(digits[i]);
  }
  text(exponent < 0 ? "E-" : "E+");
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) put('0');
  // The exponent's digits go straight in behind the text, and n becomes the length up to their
  // end.
  n = static_cast<std::size_t>(std::to_chars(out.data() + n, out.data() + out.size(), magnitude).ptr - out.data());
  return {out.data(), n};
}

// A float needs at most nine digits, so the plain layout ends at exponent 8: 1e8f gives 100000000
// and 1e9f gives 1E+09.
std::string formatRoundTrip(float value, const Culture& c) {
  if (auto text = nonFinite(value)) return *text;
  const Decimal d = shortestDigits(std::fabs(value));
  return layoutGeneral(std::signbit(value), d, std::max(static_cast<int>(d.digits.size()), 9), c);
}

// 0.1f widens to 0.10000000149..., which seven digits bring back to 0.1. From 10000000 on the
// exponent form takes over: 1E+07.
std::string formatFloatG7(float value, const Culture& c) {
  if (auto text = nonFinite(value)) return *text;
  // The older platform wrote floats with 7 digits and did not keep the sign of zero.
  Decimal d = roundedDigits(std::fabs(static_cast<double>(value)), 17);
  roundAwayFromZero(d, 7);
  trimTrailingZeros(d);
  return layoutGeneral(std::signbit(value) && !d.digits.empty(), d, 7, c);
}

// Whole-number text with halves going away from zero: 2.5 gives 3 and -2.5 gives -3. The sign
// stays even when the digits round to zero, so -0.3 gives "-0".
std::string formatFixed0(double value, [[maybe_unused]] const Culture& c) {
  if (auto text = nonFinite(value)) return *text;
  std::string out = std::signbit(value) ? "-" : "";
  Decimal d = roundedDigits(std::fabs(value), 15);
  const int whole = d.exponent + 1;
  if (d.digits.empty() || whole < 0) return out + "0";
  // From 0.1 up to 1 no digit stands before the separator, so the first digit alone decides: 0.5
  // gives 1, 0.49 gives 0.
  if (whole == 0) return out + (d.digits[0] >= '5' ? "1" : "0");
  roundAwayFromZero(d, whole);
  out += d.digits;
  const int count = static_cast<int>(d.digits.size());
  // Only 15 digits are held, so larger numbers are filled up with zeros: 1e20 needs 21 places and
  // gets six.
  if (d.exponent + 1 > count) out.append(static_cast<std::size_t>(d.exponent + 1 - count), '0');
  return out;
}

std::string formatD2(long long value) {
  if (value < 0) {
    // Through unsigned so that the most negative value has a magnitude too.
    const unsigned long long magnitude = 0ull - static_cast<unsigned long long>(value);
    return fmt::format("-{:02}", magnitude);
  }
  return fmt::format("{:02}", value);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3 and the
// rest 0.5; -3 is odd, so the result is -2.
double roundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  const double below = std::floor(v);
  const double rest = v - below;
  double r = below;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) r = below + 1.0;
  // -0.3 reaches zero as -1 + 1, which is +0.0, so the sign is put back from v.
  return r == 0.0 ? std::copysign(0.0, v) : r;
}

float roundHalfEven(float v) {
  return static_cast<float>(roundHalfEven(static_cast<double>(v)));
}

// Clamps before the cast, because converting a double outside the int range is undefined. NaN has
// no nearest integer and gives 0.
int roundToInt(float v) {
  if (std::isnan(v)) return 0;
  const double r = roundHalfEven(static_cast<double>(v));
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

std::optional<double> parseDouble(std::string_view text, const Culture& c) {
  return parseFloating<double>(text, c);
}
std::optional<float> parseFloat(std::string_view text, const Culture& c) {
  return parseFloating<float>(text, c);
}

std::optional<std::int32_t> parseInt(std::string_view text, [[maybe_unused]] const Culture& c) {
  return parseWhole<std::int32_t>(text);
}
std::optional<std::int64_t> parseInt64(std::string_view text, [[maybe_unused]] const Culture& c) {
  return parseWhole<std::int64_t>(text);
}

std::string formatGeneralDate(const DateTime& t) {
  const CivilTime c = t.civil();
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", c.month, c.day, c.year, c.hour, c.minute,
                     c.second);
}

// Reads back the exact layout of formatGeneralDate(), with no white space around it. The length
// test comes first so that the indexing and readDigits() stay inside the text.
std::optional<DateTime> parseGeneralDate(std::string_view text) {
  // MM/dd/yyyy HH:mm:ss
  if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  CivilTime c;
  if (!readDigits(text, 0, 2, c.month) || !readDigits(text, 3, 2, c.day) || !readDigits(text, 6, 4, c.year) ||
      !readDigits(text, 11, 2, c.hour) || !readDigits(text, 14, 2, c.minute) ||
      !readDigits(text, 17, 2, c.second))
    return std::nullopt;
  return DateTime::fromCivil(c);
}

}  // namespace dh
