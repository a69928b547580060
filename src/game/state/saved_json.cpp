/*
 * Writes JSON trees as the compact text of saved records and reads typed values back out of them.
 * The from functions build the nodes, write prints the tree recursively, and on the way back parse
 * yields a tree from which member picks nodes for the to functions to check and convert. A text,
 * member or type that does not fit leaves here as FormError, so a caller has one exception to
 * catch. Nothing is kept between calls.
 */
#include "game/state/saved_json.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/json.hpp"
#include "engine/core/number_text.hpp"

namespace dh::game::saved_json {

namespace {

// Reals are held in the tree as doubles, so a document of singles must be narrowed before
// printing: 0.1f is held as 0.10000000149011612 and gives "0.1" only once it is a float again.
std::string realText(double value, Reals reals) {
  return reals == Reals::singles ? formatRoundTrip(static_cast<float>(value), Culture::invariant())
                                 : formatRoundTrip(value, Culture::invariant());
}

void writeTo(std::string& out, const Json& json, Reals reals) {
  switch (json.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, value] : json.items()) {
        if (!first) out += ',';
        first = false;
        // Dumping the key as a JSON string adds the quotes and escapes any quote or control
        // character in it.
        out += Json(key).dump();
        out += ':';
        writeTo(out, value, reals);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& value : json) {
        if (!first) out += ',';
        first = false;
        writeTo(out, value, reals);
      }
      out += ']';
      break;
    }
    case Json::value_t::number_float:
      out += realText(json.get<double>(), reals);
      break;
    // Integers, strings, booleans and null have the same text whatever reals is, so the library
    // prints them.
    default:
      out += json.dump();
      break;
  }
}

// Being noreturn, it can end a function that returns a value. Reading a string with toInt and the
// name "value" gives "value: expected a whole number, found string".
[[noreturn]] void wrongType(std::string_view what, std::string_view expected, const Json& json) {
  throw FormError(fmt::format("{}: expected {}, found {}", what, expected, json.type_name()));
}

std::optional<double> nonFinite(const Json& json) {
  if (!json.is_string()) return std::nullopt;
  const auto& s = json.get_ref<const std::string&>();
  if (s == "Infinity") return std::numeric_limits<double>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

Json nonFiniteJson(double value) {
  // NaN is tested first because it compares false with 0 and would otherwise be written as
  // "-Infinity".
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

}  // namespace

std::string write(const Json& json, Reals reals) {
  std::string out;
  writeTo(out, json, reals);
  return out;
}

Json parse(std::string_view text) {
  try {
    return dh::json::parseOrdered(text, {});
  } catch (const dh::json::ParseError& e) {
    // Rethrown as FormError so that SaveableVariable::load, which catches only that type, handles
    // a broken text and a wrong member alike.
    throw FormError(e.reason());
  }
}

// The result refers into object, which must outlive its use; a temporary from parse lasts only to
// the end of the full expression.
const Json& member(const Json& object, std::string_view name) {
  if (!object.is_object()) wrongType(name, "a member of an object", object);
  auto it = object.find(std::string(name));
  if (it == object.end()) throw FormError(fmt::format("{}: member missing", name));
  return *it;
}

Json fromFloat(float value) {
  return std::isfinite(value) ? Json(static_cast<double>(value)) : nonFiniteJson(value);
}
Json fromDouble(double value) {
  return std::isfinite(value) ? Json(value) : nonFiniteJson(value);
}

double toDouble(const Json& json, std::string_view what) {
  // Integers count too: a real of 4 is written as "4", which parses back as an integer.
  if (json.is_number()) return json.get<double>();
  if (auto special = nonFinite(json)) return *special;
  wrongType(what, "a number", json);
}

float toFloat(const Json& json, std::string_view what) {
  const double d = toDouble(json, what);
  // Beyond the largest float (by more than the half step that still rounds to it) a float holds no
  // such number: it reads as the infinity it would round to, for the reader's check to refuse.
  constexpr double beyond = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
  // The largest float is 2^128 - 2^104 and the step there is 2^104, hence the half step of 2^103.
  // So 1e39 becomes infinity while 3.4e38 is narrowed as usual. Infinity and NaN skip this test
  // and pass through the cast unchanged.
  if (std::isfinite(d) && std::abs(d) >= beyond)
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

std::int64_t toInt64(const Json& json, std::string_view what) {
  if (json.is_number_integer()) return json.get<std::int64_t>();
  // Whole numbers written as reals ("3.0") are taken, as the engine's reader did.
  if (json.is_number_float()) {
    const double d = json.get<double>();
    // 3.5 fails the first test, and so does NaN, which equals nothing. Infinity passes it but
    // fails the limit, which lies just under 2^63 so that the cast cannot overflow.
    if (std::trunc(d) == d && std::abs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  wrongType(what, "a whole number", json);
}

std::int32_t toInt(const Json& json, std::string_view what) {
  const std::int64_t v = toInt64(json, what);
  // The range is checked while the number still has 64 bits: 2147483648 throws here, where
  // narrowing first would have made it negative.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    throw FormError(fmt::format("{}: {} is out of the 32-bit range", what, v));
  }
  return static_cast<std::int32_t>(v);
}

bool toBool(const Json& json, std::string_view what) {
  if (!json.is_boolean()) wrongType(what, "true or false", json);
  return json.get<bool>();
}

std::string toString(const Json& json, std::string_view what) {
  if (!json.is_string()) wrongType(what, "a string", json);
  return json.get<std::string>();
}

Json fromVec3(const glm::vec3& v) {
  Json j = Json::object();
  j["x"] = fromFloat(v.x);
  j["y"] = fromFloat(v.y);
  j["z"] = fromFloat(v.z);
  return j;
}

// Braces evaluate left to right, so with several bad components the first is reported. A wrong
// type is named by its path, such as "pos.y" when what is "pos".
glm::vec3 toVec3(const Json& json, std::string_view what) {
  const std::string w(what);
  return {toFloat(member(json, "x"), w + ".x"), toFloat(member(json, "y"), w + ".y"),
          toFloat(member(json, "z"), w + ".z")};
}

Json fromColor(const glm::vec4& c) {
  Json j = Json::object();
  j["r"] = fromFloat(c.r);
  j["g"] = fromFloat(c.g);
  j["b"] = fromFloat(c.b);
  j["a"] = fromFloat(c.a);
  return j;
}

// All four members are required; a missing "a" throws rather than counting as opaque.
glm::vec4 toColor(const Json& json, std::string_view what) {
  const std::string w(what);
  return {toFloat(member(json, "r"), w + ".r"), toFloat(member(json, "g"), w + ".g"),
          toFloat(member(json, "b"), w + ".b"), toFloat(member(json, "a"), w + ".a")};
}

}  // namespace dh::game::saved_json
