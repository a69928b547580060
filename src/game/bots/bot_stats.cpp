#include "game/bots/bot_stats.hpp"

#include "game/state/variables.hpp"

namespace dh::game {

BotTally& BotTally::run() {
  static BotTally tally;
  return tally;
}

int botStatLevel(buy_types::StatType type) {
  if (Variables::instance == nullptr) return 0;
  IntVariable* const* level = Variables::instance->statCurrentLevel.find(type);
  return level != nullptr && *level != nullptr ? (*level)->value() : 0;
}

}  // namespace dh::game
