/*
 * Reads the bot stats' levels and keeps the one tally of the run that both bot systems add to.
 */
#include "game/bots/bot_stats.hpp"

#include "game/analytics/ab_tests.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

BotTally& BotTally::run() {
  static BotTally tally;
  return tally;
}

int botStatLevel(buy_types::StatType type) {
  if (Variables::instance == nullptr) return 0;
  // The lookup can miss or find an entry with no variable; both count as level 0.
  IntVariable* const* level = Variables::instance->statCurrentLevel.find(type);
  return level != nullptr && *level != nullptr ? (*level)->value() : 0;
}

bool isBotStat(buy_types::StatType type) {
  using buy_types::StatType;
  return type == StatType::catcherBotCount || type == StatType::catcherBotPower ||
         type == StatType::deliveryBotCount || type == StatType::deliveryBotPower;
}

// The cohort is asked only about bot stats; other stats are offered regardless.
bool statOffered(buy_types::StatType type) { return !isBotStat(type) || !ABTestingSystem::TestNoBots(); }

}  // namespace dh::game
