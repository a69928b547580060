#pragma once
// The value a key-value store holds, and the rules both stores share for reading and rewriting it.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/log.hpp"

namespace dh {

// The alternatives' order is the device store file's `kind` numbering: never reorder.
using StoreValue = std::variant<std::int32_t, float, std::string>;

// Whether writing `value` over `held` would change nothing: same type and same bits, so 0.0 and
// -0.0 differ and a NaN equals itself.
template <class T>
[[nodiscard]] bool sameStoreValue(const StoreValue& held, const T& value) {
  if constexpr (std::is_same_v<T, float>) {
    const float* f = std::get_if<float>(&held);
    return f != nullptr && std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(value);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    const std::int32_t* i = std::get_if<std::int32_t>(&held);
    return i != nullptr && *i == value;
  } else {
    static_assert(std::is_convertible_v<const T&, std::string_view>);
    const std::string* s = std::get_if<std::string>(&held);
    return s != nullptr && *s == std::string_view(value);
  }
}

// The value under `key` in `values` (a map of StoreValue looked up by std::string_view), or
// `fallback` when the key is absent or holds another type; the latter is logged, as the caller
// asked for something the store does not hold.
template <class T, class Map>
[[nodiscard]] T readStoreValue(const Map& values, std::string_view key, T fallback) {
  const auto it = values.find(key);
  if (it == values.end()) return fallback;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  constexpr const char* typeName = std::is_same_v<T, std::int32_t> ? "an integer"
                                   : std::is_same_v<T, float>      ? "a float"
                                                                   : "a text";
  log::warning("store: key \"{}\" does not hold {}; using the default", key, typeName);
  return fallback;
}

}  // namespace dh
