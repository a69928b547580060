/*
 * Reads and changes the main wallet only once Variables and its currency variable exist, so a
 * caller that comes earlier gets 0 or false instead of a null access.
 */
#include "game/offers/offers_wallet.hpp"

#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

namespace {
bool walletExists() { return Variables::instance != nullptr && Variables::instance->currency != nullptr; }
}  // namespace

float heldAmount(Currency::Type type) {
  if (!walletExists()) return 0.0f;
  const CurrencyData* data = Currency::currencies().value().find(type);
  return data != nullptr ? data->value : 0.0f;
}

bool addToMainWallet(const Cost& cost) {
  if (!walletExists()) return false;
  Currency::currencies().add(cost);
  return true;
}

}  // namespace dh::game
