#pragma once
// The wallet's saved text: {"dictionary":{"keyData":[types...],"valueData":[records...]}}, the two
// arrays walked in the dictionary's order so that entry i of one belongs to entry i of the other.
#include <string>
#include <string_view>

#include "game/state/currency.hpp"

namespace dh::game {

[[nodiscard]] std::string writeCurrencyDictionary(const CurrencyDictionary& dictionary);
// Rebuilds the dictionary pair by pair up to the shorter array; a type given twice takes the later
// record. Throws saved_json::FormError for a text that is not this form.
[[nodiscard]] CurrencyDictionary readCurrencyDictionary(std::string_view text);

}  // namespace dh::game
