#pragma once
// What the bots brought in this run (the playtest's report reads it) and the levels of their stats.
#include <cstdint>

#include "game/state/stat_types.hpp"

namespace dh::game {

struct BotTally {
  std::int64_t catches = 0;     // fish caught by catcher bots
  std::int64_t deliveries = 0;  // loads sold by delivery bots
  double money = 0.0;           // Money the bots paid into the main wallet
  double catchMoney = 0.0;      // of it, the catcher bots' catches (new money; a delivery sells the player's fish)

  static BotTally& run();  // reset when the bots' systems wake
};

// The current level of a stat from the shared variables; 0 when there are none.
[[nodiscard]] int botStatLevel(buy_types::StatType type);

// catcherBotCount, catcherBotPower, deliveryBotCount and deliveryBotPower.
[[nodiscard]] bool isBotStat(buy_types::StatType type);
// Whether the shops offer the stat: the bot stats are not offered in the A/B cohort without bots,
// where the bot shop is switched off as well.
[[nodiscard]] bool statOffered(buy_types::StatType type);

}  // namespace dh::game
