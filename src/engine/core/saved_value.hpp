#pragma once
// The one checked path by which the game reads back what it saved. A missing value reads as its
// default. A value of the wrong kind, not finite, or outside the range its meaning allows is refused:
// one error names the key and what was wrong, the original (its kind and its bytes, whatever they
// are) is kept under the key + ".bad", and the game goes on with the default or with the value
// clamped into its range. The readers of plain integer keys, asked again and again, write the
// repaired value back so that the error is said once; saved variables, read once, write theirs with
// their next change.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/store_value.hpp"

namespace dh::saved {

// The suffix of the key under which a refused value is kept.
inline constexpr std::string_view kAsideSuffix = ".bad";
[[nodiscard]] std::string asideKey(std::string_view key);

// Copies `original` to key + ".bad" with its own kind and logs one error naming the key, `owner`
// (the variable's name; may be empty) and `reason`.
void keepAside(std::string_view key, const StoreValue& original, std::string_view reason,
               std::string_view owner = {});
// The same for what `key` holds now; nothing when the key is absent.
void keepHeldAside(std::string_view key, std::string_view reason, std::string_view owner = {});

// The integer under `key`: absent reads as `fallback`; another kind is refused for `fallback`; a
// number outside [min, max] is refused and clamped.
[[nodiscard]] std::int32_t readInt(std::string_view key, std::int32_t fallback, std::int32_t min, std::int32_t max);

// Checks in place for the readers of every kind: empty when `value` passes, else the reason, and
// `value` repaired (a number that is not finite becomes `fallback`, one outside the range is clamped).
[[nodiscard]] std::string checkRange(float& value, float min, float max, float fallback);
[[nodiscard]] std::string checkRange(double& value, double min, double max, double fallback);
[[nodiscard]] std::string checkRange(std::int32_t& value, std::int32_t min, std::int32_t max);

}  // namespace dh::saved
