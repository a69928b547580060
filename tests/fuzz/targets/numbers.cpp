// Number and date texts in every culture the game knows: parsers never fail but by returning
// nothing, and what the round-trip writer writes reads back as the same value.
#include <bit>
#include <cmath>
#include <string_view>

#include "engine/core/culture.hpp"
#include "engine/core/number_text.hpp"
#include "fuzz_targets.hpp"

namespace dh::fuzz {

void fuzzNumbers(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  static const Culture cultures[] = {Culture::invariant(), *Culture::named("de-DE"), *Culture::named("fr-FR"),
                                     *Culture::named("en-US")};
  const Culture& c = cultures[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (auto f = parseFloat(text, c); f && std::isfinite(*f)) {
    const auto back = parseFloat(formatRoundTrip(*f, c), c);
    if (!back || std::bit_cast<std::uint32_t>(*back) != std::bit_cast<std::uint32_t>(*f)) __builtin_trap();
  }
  if (auto d = parseDouble(text, c); d && std::isfinite(*d)) {
    const auto back = parseDouble(formatRoundTrip(*d, c), c);
    if (!back || std::bit_cast<std::uint64_t>(*back) != std::bit_cast<std::uint64_t>(*d)) __builtin_trap();
  }
  (void)parseInt(text, c);
  (void)parseInt64(text, c);
  if (auto date = parseGeneralDate(text)) (void)formatGeneralDate(*date);
}

}  // namespace dh::fuzz
