#pragma once
// The scene object that hands out the shared variables: the stat and item levels, both wallets and
// the cargo. The first one that starts becomes `instance` for the rest of the run.
#include "ecs/global_variable.hpp"
#include "ecs/globals.hpp"
#include "game/state/boat_current_exp.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/fish_list_variable.hpp"
#include "game/state/ordered_dictionary.hpp"
#include "game/state/stat_types.hpp"

namespace dh::game {

using IntVariable = ecs::GlobalVariable<int>;
// An entry may be empty (null) until the scene fills it; AddMissing() adds such entries.
using StatTypeIntDictionary = OrderedDictionary<buy_types::StatType, IntVariable*>;
using ItemTypeIntDictionary = OrderedDictionary<buy_types::ItemType, IntVariable*>;

struct Variables {
  StatTypeIntDictionary statCurrentLevel;
  ItemTypeIntDictionary itemCurrentLevel;
  CurrencyVariable* currency = nullptr;        // the main wallet
  CurrencyVariable* onBoatCurrency = nullptr;  // the value of the fish in the hold
  FishListVariable* catchedFish = nullptr;
  // The boat's experience, created with the others so that it has a fixed saved key; the boat and
  // ExpValueFixer are handed this one.
  BoatCurrentExp* boatCurrentExp = nullptr;
  ecs::GlobalBase* savedDeliveryBots = nullptr;  // the delivery bots' list, owned by the bots

  static inline Variables* instance = nullptr;

  // Becomes `instance` unless one exists; the first is never replaced.
  void Start();
  // Adds an empty entry for every stat and item type that has none.
  void AddMissing();

  // The saved level of a stat; a stat without a variable is a programming error (throws).
  [[nodiscard]] static int savedStatLevel(buy_types::StatType type);

  // Creates the game's shared variables in `globals` under their fixed identifiers (saved under
  // "GV_" + identifier; docs/saved_forms.md lists them). Levels and experience start at 0, wallets
  // at `wallet` (a new game's amounts), the on-board wallet at `onBoatWallet`.
  [[nodiscard]] static Variables createIn(ecs::Globals& globals, const CurrencyDictionary& wallet,
                                          const CurrencyDictionary& onBoatWallet);
};

}  // namespace dh::game
