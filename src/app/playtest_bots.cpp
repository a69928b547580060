// The playtest bot's view of the bots the player owns: what they brought in the run.
#include "app/playtest_bot.hpp"
#include "game/bots/bot_stats.hpp"

namespace dh::app::playtest {

json Bot::botReport() {
  const game::BotTally& tally = game::BotTally::run();
  return json{{"botCatches", tally.catches},
              {"botDeliveries", tally.deliveries},
              {"botMoney", std::round(tally.money * 100.0) / 100.0}};
}

}  // namespace dh::app::playtest
