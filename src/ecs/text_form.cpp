/*
 * Reads bools, reads and writes numbers, and splits bracketed lists for the text forms. The
 * readers trim surrounding blanks, then require the whole remaining text to be used up; anything
 * else ends in fail(), which throws TextFormError. The list splitter only cuts the text, and its
 * caller reads each piece with the element type's own form.
 */
#include "ecs/text_form.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace dh::ecs {

namespace {
[[noreturn]] void fail(std::string_view text, const char* what) {
  throw TextFormError("\"" + std::string(text) + "\" is not " + what);
}

std::string_view trimmed(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}
}  // namespace

bool TextForm<bool>::read(std::string_view text) {
  text = trimmed(text);
  if (text == "true") return true;
  if (text == "false") return false;
  fail(text, "true or false");
}

namespace detail {

std::string writeInteger(long long value) {
  return std::to_string(value);
}
std::string writeUnsigned(unsigned long long value) {
  return std::to_string(value);
}

// The bounds are those of the target type: "300" for a signed 8-bit type parses, then fails the
// range check. from_chars stops at the first character it cannot use, so "12x" is caught by
// comparing `end` with the end of the text; a value too large for long long sets ec.
long long readInteger(std::string_view text, long long min, long long max) {
  text = trimmed(text);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) fail(text, "an integer");
  if (value < min || value > max) fail(text, "an integer in range");
  return value;
}

// For an unsigned type from_chars takes no minus sign, so "-1" fails instead of wrapping round.
unsigned long long readUnsigned(std::string_view text, unsigned long long max) {
  text = trimmed(text);
  unsigned long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    fail(text, "an unsigned integer");
  if (value > max) fail(text, "an unsigned integer in range");
  return value;
}

std::string writeReal(double value, bool single) {
  std::string text;
  appendReal(text, value, single);
  return text;
}

void appendReal(std::string& out, double value, bool single) {
  char buffer[64];
  // Without a precision, to_chars gives the shortest text that reads back to the same value.
  // Narrowing first matters: 0.1f held as a double would print as 0.10000000149011612, but as a
  // float it prints as 0.1.
  std::to_chars_result r = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                                  : std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

double readReal(std::string_view text, bool single) {
  text = trimmed(text);
  // from_chars takes no '+'; one may lead, but "+-2" is no number.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) fail(text, "a number");
  }
  const char* end = text.data() + text.size();
  // Parsed directly as a float, so the value is rounded once and text beyond float's range, such
  // as "1e39", fails.
  if (single) {
    float value = 0;
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || text.empty()) fail(text, "a number");
    return value;
  }
  double value = 0;
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || text.empty()) fail(text, "a number");
  return value;
}

// The elements are views into `text`, which must outlive them. "[ 1, 2 ]" gives "1" and "2"; "[]"
// gives no elements.
std::vector<std::string_view> splitList(std::string_view text) {
  std::string_view t = trimmed(text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') fail(text, "a list in brackets");
  t = trimmed(t.substr(1, t.size() - 2));
  std::vector<std::string_view> elements;
  if (t.empty()) return elements;
  while (true) {
    std::size_t comma = t.find(',');
    std::string_view element = trimmed(t.substr(0, comma));
    // This also catches a trailing comma: "[1,]" leaves an empty rest, which is taken as one more
    // element.
    if (element.empty()) fail(text, "a list without empty elements");
    elements.push_back(element);
    if (comma == std::string_view::npos) break;
    t = t.substr(comma + 1);
  }
  return elements;
}

}  // namespace detail

}  // namespace dh::ecs
