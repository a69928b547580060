// The wallet's saved text. What the writer writes, the reader must read back.
#include <string_view>

#include "fuzz_targets.hpp"
#include "game/state/currency_saved_form.hpp"
#include "game/state/saved_json.hpp"

namespace dh::fuzz {

void fuzzWallet(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  game::CurrencyDictionary wallet;
  try {
    wallet = game::readCurrencyDictionary(text);
  } catch (const game::saved_json::FormError&) {
    return;
  }
  const std::string written = game::writeCurrencyDictionary(wallet);
  // Throws (and so is found) if the writer wrote something its reader refuses.
  const game::CurrencyDictionary again = game::readCurrencyDictionary(written);
  if (game::writeCurrencyDictionary(again) != written) __builtin_trap();
}

}  // namespace dh::fuzz
