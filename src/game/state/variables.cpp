/*
 * Creates the game's saved shared variables and gives the rest of the game access to them.
 * createIn makes the wallets, the cargo, the experience and the levels in the globals and returns
 * a struct of pointers to them. AddMissing then completes the dictionaries, and Start publishes
 * the struct as the instance through which the wallet accessors and savedStatLevel work. Using
 * those before Start throws.
 */
#include "game/state/variables.hpp"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

#include "engine/core/saved_value.hpp"
#include "game/economy/balance.hpp"

namespace dh::game {

namespace {

// Stable identifiers of the saved shared variables: changing one loses that part of every save.
constexpr std::string_view mainWalletId = "6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a01";
constexpr std::string_view onBoatWalletId = "6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a02";
constexpr std::string_view cargoId = "6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a03";
constexpr std::string_view boatExpId = "6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a04";
// Stat n is saved under statLevelPrefix + two hex digits of n; items likewise.
constexpr std::string_view statLevelPrefix = "5c0e7b2a41d94f6b9e3a8c7d6f5e40";
// Differs from the stat prefix in its last digit, so that stat 0 and item 0 get different
// identifiers.
constexpr std::string_view itemLevelPrefix = "5c0e7b2a41d94f6b9e3a8c7d6f5e41";

}  // namespace

// Returns a reference, so it has no way to report a missing wallet except by throwing.
CurrencyVariable& Currency::currencies() {
  if (Variables::instance == nullptr || Variables::instance->currency == nullptr) {
    throw std::logic_error("the main wallet is used before the shared variables exist");
  }
  return *Variables::instance->currency;
}

CurrencyVariable& Currency::onBoatCurrencies() {
  if (Variables::instance == nullptr || Variables::instance->onBoatCurrency == nullptr) {
    throw std::logic_error("the on-board wallet is used before the shared variables exist");
  }
  return *Variables::instance->onBoatCurrency;
}

void Variables::Start() {
  // Stores this object's own address, so call it on the struct in its lasting place, not on a
  // temporary returned by createIn.
  if (instance == nullptr) instance = this;
}

// Existing entries keep their variables. After createIn only none is missing from each dictionary,
// and it gets a null entry.
void Variables::AddMissing() {
  for (int i = 0; i < buy_types::statTypeCount; ++i) {
    const auto type = static_cast<buy_types::StatType>(i);
    if (!statCurrentLevel.contains(type)) statCurrentLevel.set(type, nullptr);
  }
  for (int i = 0; i < buy_types::itemTypeCount; ++i) {
    const auto type = static_cast<buy_types::ItemType>(i);
    if (!itemCurrentLevel.contains(type)) itemCurrentLevel.set(type, nullptr);
  }
}

int Variables::savedStatLevel(buy_types::StatType type) {
  if (instance == nullptr)
    throw std::logic_error("a saved stat level is read before the shared variables exist");
  IntVariable* const* level = instance->statCurrentLevel.find(type);
  // An absent entry and a null one are treated alike, so asking for none throws whether or not
  // AddMissing has run. std::out_of_range is itself a std::logic_error, so one handler for the
  // latter catches both throws here.
  if (level == nullptr || *level == nullptr) {
    throw std::out_of_range(fmt::format("no saved level variable for stat {}", statTypeName(type)));
  }
  return (*level)->value();
}

Variables Variables::createIn(ecs::Globals& globals, const CurrencyDictionary& wallet,
                              const CurrencyDictionary& onBoatWallet) {
  Variables v;
  v.currency = &globals.create<CurrencyVariable>("currency", mainWalletId, wallet, true);
  v.onBoatCurrency = &globals.create<CurrencyVariable>("onBoatCurrency", onBoatWalletId, onBoatWallet, true);
  v.catchedFish = &globals.create<FishListVariable>("catchedFish", cargoId, true);
  v.boatCurrentExp = &globals.create<BoatCurrentExp>("boatCurrentExp", boatExpId, 0.0f, true);
  // The count less one leaves out none, the last enumerator: stats 0 to 19 get a variable.
  for (int i = 0; i < buy_types::statTypeCount - 1; ++i) {
    const auto type = static_cast<buy_types::StatType>(i);
    // Two hex digits with a leading zero keep the identifiers equally long: stat 10 ends in "0a".
    const std::string id = fmt::format("{}{:02x}", statLevelPrefix, i);
    IntVariable& level = globals.create<IntVariable>(fmt::format("level.{}", statTypeName(type)), id, 0, true);
    // The check is kept by the variable beyond this pass of the loop, so it captures type by
    // value. Each stat has its own upper limit.
    level.setCheck([type](int& l) { return saved::checkRange(l, 0, Balance::MaxLevel(type)); });
    v.statCurrentLevel.set(type, &level);
  }
  for (int i = 0; i < buy_types::itemTypeCount - 1; ++i) {
    const auto type = static_cast<buy_types::ItemType>(i);
    const std::string id = fmt::format("{}{:02x}", itemLevelPrefix, i);
    IntVariable& level = globals.create<IntVariable>(fmt::format("item.{}", itemTypeName(type)), id, 0, true);
    // Items share one upper limit, so nothing is captured.
    level.setCheck([](int& l) { return saved::checkRange(l, 0, Balance::levelWithoutPrice); });
    v.itemCurrentLevel.set(type, &level);
  }
  return v;
}

}  // namespace dh::game
