#pragma once
// The main wallet as the offers use it.
#include "game/state/currency.hpp"

namespace dh::game {

// What the main wallet holds of `type` (0 without a wallet or that currency).
[[nodiscard]] float heldAmount(Currency::Type type);
// Adds `cost` (negative to take) to the main wallet; false without one.
bool addToMainWallet(const Cost& cost);

}  // namespace dh::game
