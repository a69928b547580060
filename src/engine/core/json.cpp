/*
 * Parses JSON with errors worded for people and describes values as short texts for messages.
 * Parsing checks the nesting depth first, then hands the text to nlohmann, and both kinds of
 * refusal leave as a ParseError that carries the caller's name for the source. Describing writes a
 * value only until it passes a length limit and then cuts it. The templates serve both the plain
 * and the ordered JSON type through the overloads at the end.
 */
#include "engine/core/json.hpp"

namespace dh::json {

namespace {

// The offset of the first bracket that opens level maxDepth + 1, or npos. Brackets inside strings
// do not count; a text the parser would refuse anyway may be miscounted, which only moves the error.
std::size_t tooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped whatever it is, so an escaped quote does not
      // end the string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // A level equal to maxDepth is still accepted; only the bracket that goes beyond it is
      // reported.
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 test above keeps stray closing brackets from making the count negative and
      // hiding later nesting.
      --depth;
    }
  }
  return std::string_view::npos;
}

// nlohmann's messages start with "[json.exception.parse_error.101] ": the tag means nothing to a
// designer.
std::string withoutTag(const char* message) {
  std::string_view m(message);
  if (m.starts_with("[json.exception.")) {
    const std::size_t close = m.find("] ");
    if (close != std::string_view::npos) m.remove_prefix(close + 2);
  }
  return std::string(m);
}

template <class Json>
Json parseAs(std::string_view text, std::string_view what) {
  // The reported byte counts from 1, while the offset counts from 0.
  if (const std::size_t at = tooDeepAt(text); at != std::string_view::npos)
    throw ParseError(std::string(what), "not valid JSON: nested deeper than " + std::to_string(maxDepth) +
                                            " levels (at byte " + std::to_string(at + 1) + ")");
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw ParseError(std::string(what), "not valid JSON: " + messageOf(e));
  }
}

// Stops as soon as out is longer than limit, so a huge value costs little. The result may then
// lack its closing brackets; being over the limit is what tells shortTextOf() that it must be cut.
template <class Json>
void writeShort(const Json& value, std::string& out, std::size_t limit) {
  if (out.size() > limit) return;
  if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const Json& element : value) {
      if (out.size() > limit) return;
      if (!first) out += ',';
      first = false;
      writeShort(element, out, limit);
    }
    out += ']';
  } else if (value.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (out.size() > limit) return;
      if (!first) out += ',';
      first = false;
      out += Json(it.key()).dump();
      out += ':';
      writeShort(it.value(), out, limit);
    }
    out += '}';
  } else if (value.is_string()) {
    // A long text is cut before it is quoted; replacing invalid UTF-8 keeps dump() from throwing.
    const std::string& s = value.template get_ref<const std::string&>();
    out += Json(s.substr(0, limit + 1)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else {
    out += value.dump();
  }
}

template <class Json>
std::string shortTextOf(const Json& value, std::size_t limit) {
  std::string out;
  writeShort(value, out, limit);
  // With limit 5, [1,2,3,4] is written as far as "[1,2,3", 6 characters, and becomes "[1...". The
  // dots count towards the limit, except that a limit below 3 still gives all three.
  if (out.size() > limit) {
    out.resize(limit > 3 ? limit - 3 : 0);
    out += "...";
  }
  return out;
}

// Puts the kind before the text, as in: a list [1,2]. Booleans stand alone, null ignores the
// limit, and the number types share the default case.
template <class Json>
std::string describeAs(const Json& value, std::size_t limit) {
  const std::string text = shortTextOf(value, limit);
  switch (value.type()) {
    case Json::value_t::string:
      return "text " + text;
    case Json::value_t::boolean:
      return text;
    case Json::value_t::null:
      return "null";
    case Json::value_t::array:
      return "a list " + text;
    case Json::value_t::object:
      return "an object " + text;
    default:
      return "the number " + text;
  }
}

}  // namespace

std::string messageOf(const nlohmann::json::exception& e) {
  return withoutTag(e.what());
}

nlohmann::json parse(std::string_view text, std::string_view what) {
  return parseAs<nlohmann::json>(text, what);
}
nlohmann::ordered_json parseOrdered(std::string_view text, std::string_view what) {
  return parseAs<nlohmann::ordered_json>(text, what);
}

std::string describe(const nlohmann::json& value, std::size_t limit) {
  return describeAs(value, limit);
}
std::string describe(const nlohmann::ordered_json& value, std::size_t limit) {
  return describeAs(value, limit);
}
std::string shortText(const nlohmann::json& value, std::size_t limit) {
  return shortTextOf(value, limit);
}
std::string shortText(const nlohmann::ordered_json& value, std::size_t limit) {
  return shortTextOf(value, limit);
}

}  // namespace dh::json
