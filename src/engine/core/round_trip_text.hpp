#pragma once
// A double's round-trip text (formatRoundTrip in number_text.hpp) written into a caller's buffer,
// for a text saved again and again (a mine's last crediting every 50 frames): no new string.
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/core/culture.hpp"

namespace dh {

// Holds any double's text.
inline constexpr std::size_t kRoundTripChars = 32;
// The same text as formatRoundTrip(value, c); the view points into `out`.
[[nodiscard]] std::string_view formatRoundTripInto(double value, std::array<char, kRoundTripChars>& out,
                                                   const Culture& c = Culture::current());

}  // namespace dh
