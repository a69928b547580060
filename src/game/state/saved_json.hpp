#pragma once
// The JSON texts of the game's saved records. Members are written in field order (ordered_json);
// numbers are written the way the game's saved texts have always read back exactly: integers as
// digits, 32-bit floats in their shortest round-trip text in the invariant culture ("0.1", "4",
// "5.04E+10"), doubles likewise with the double's shortest text. JSON has no infinity or NaN: such
// values are written as the strings "Infinity", "-Infinity" and "NaN" and read back from them.
// docs/saved_forms.md lists every form.
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace dh::game::saved_json {

using Json = nlohmann::ordered_json;

// A saved text that is not the form its reader expects; the message names the member.
class FormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How number_float members are written: every document is either of floats or of doubles.
enum class Reals { singles, doubles };

[[nodiscard]] std::string write(const Json& json, Reals reals = Reals::singles);
// Throws FormError for text that is not JSON (or nested too deep to be a saved record).
[[nodiscard]] Json parse(std::string_view text);

// The member `name` of `object`; throws FormError when absent or when `object` is no object.
[[nodiscard]] const Json& member(const Json& object, std::string_view name);

[[nodiscard]] Json fromFloat(float value);
[[nodiscard]] Json fromDouble(double value);
[[nodiscard]] float toFloat(const Json& json, std::string_view what);
[[nodiscard]] double toDouble(const Json& json, std::string_view what);
[[nodiscard]] std::int32_t toInt(const Json& json, std::string_view what);
[[nodiscard]] std::int64_t toInt64(const Json& json, std::string_view what);
[[nodiscard]] bool toBool(const Json& json, std::string_view what);
[[nodiscard]] std::string toString(const Json& json, std::string_view what);

[[nodiscard]] Json fromVec3(const glm::vec3& v);
[[nodiscard]] glm::vec3 toVec3(const Json& json, std::string_view what);
[[nodiscard]] Json fromColor(const glm::vec4& c);
[[nodiscard]] glm::vec4 toColor(const Json& json, std::string_view what);

// Enumerations are saved as their numbers.
template <class E>
[[nodiscard]] E toEnum(const Json& json, std::string_view what) {
  static_assert(std::is_enum_v<E>);
  return static_cast<E>(toInt(json, what));
}

}  // namespace dh::game::saved_json
