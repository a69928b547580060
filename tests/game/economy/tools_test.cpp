/*
 * Compares the text that economy_tools produces for numbers, balance records and a generated fish
 * with exact strings, so key order and number format are part of what is checked.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "game/economy/balance.hpp"
#include "game/economy/economy_tools.hpp"

namespace dh::game {
namespace {

// Whole amounts keep all their digits (floats near 5e10 are 4096 apart, hence the odd ending),
// while 1e20 switches to an exponent. JSON has no infinity, so that one becomes a quoted string.
TEST(EconomyTools, Numbers) {
  EXPECT_EQ(economy_tools::number(50400002048.0f), "50400002048");
  EXPECT_EQ(economy_tools::number(0.1f), "0.1");
  EXPECT_EQ(economy_tools::number(19.25f), "19.25");
  EXPECT_EQ(economy_tools::number(1e20f), "1e+20");
  EXPECT_EQ(economy_tools::number(-std::numeric_limits<float>::infinity()), "\"-Infinity\"");
}

TEST(EconomyTools, Records) {
  EXPECT_EQ(economy_tools::statRecord(buy_types::StatType::teamBuilding, 9),
            R"({"stat":"teamBuilding","level":9,"value":9,"price":{"Money":50400002048,"SpecialFish4":40}})");
  // The first 8 characters hold the level and the value; the price column is left out of the
  // comparison.
  EXPECT_EQ(economy_tools::statCsvRow(buy_types::StatType::speed, 33).substr(0, 8), "33,54.5,");
  EXPECT_EQ(economy_tools::boatRecord("IceMarketBoosters", 2, 0),
            R"({"price":{"SnowFlake":30,"Money":10444632,"Caviar":120}})");
  EXPECT_EQ(economy_tools::boatRecord("StandartCost", 1, 4), R"({"price":{"Caviar":44}})");
  EXPECT_EQ(economy_tools::boatRecord("HullHPValue", 5, 4), R"({"value":120})");
  EXPECT_EQ(economy_tools::medalRecord("CargoValue", 100, 3), R"({"value":20000})");
  EXPECT_EQ(economy_tools::frozenRecord(0.15f), R"({"level":2,"start":0.15,"cap":0.15,"isMax":false})");
  EXPECT_THROW((void)economy_tools::boatRecord("Nope", 1, 0), std::invalid_argument);
  EXPECT_THROW((void)economy_tools::medalRecord("Nope", 1, 1), std::invalid_argument);
  // -1 names the saved level; without a running game that is a usage error, not a crash.
  EXPECT_THROW((void)economy_tools::statRecord(buy_types::StatType::health, -1), std::invalid_argument);
  EXPECT_THROW((void)economy_tools::statCsvRow(buy_types::StatType::health, -1), std::invalid_argument);
  // Only -1 stands for the saved level; -2 is an ordinary argument and yields a row without a
  // running game.
  EXPECT_EQ(economy_tools::statCsvRow(buy_types::StatType::passiveEarn, -2), "-2,0,Money=1000000000");
}

// The provider is passed in without a call to Generate(), so fishRecord has to work out the stats
// itself.
TEST(EconomyTools, FishRecord) {
  FishProvider p;
  p.FishLvl = 1;
  EXPECT_EQ(economy_tools::fishRecord(p),
            R"({"health":39,"exp":2,"size":2,"minTimeCatching":0.4,"behaviorType":"normal",)"
            R"("normalState":{"speed":7,"acceleration":7},"activeState":{"speed":0,"acceleration":0},)"
            R"("activeStateTimer":{"cooldown":0},"calmTimer":{"cooldown":0},"damage":0,"detectionRadius":0,)"
            R"("baseCost":[{"type":"Money","value":4}],"cost":[{"type":"Money","value":4}]})");
}

}  // namespace
}  // namespace dh::game
