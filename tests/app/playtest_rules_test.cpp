// The playtest bot's rules of thumb, case by case.
#include <gtest/gtest.h>

#include "app/playtest_rules.hpp"

namespace {

using dh::app::playtest::bankTripPays;

// A bank trip is made only when the bank holds more than the trip's time would have fished.
TEST(PlaytestRules, ABankTripIsMadeOnlyWhenTheBankHoldsMoreThanTheTripWouldFish) {
  struct Case {
    const char* what;
    float bank, distance, speed, rate;
    bool pays;
  };
  const Case cases[] = {
      // The first fill beside the lagoon: 35 units at 30 u/s is 2.3 s there and back, 4.7 money of
      // Glassfry at 2 a second.
      {"a full bank beside the lagoon", 130.0f, 35.0f, 30.0f, 2.0f, true},
      // 179 money three minutes (90 s each way) from the Deep Shelf, where the shoals bring 12 a second.
      {"the same sum far out", 179.0f, 4500.0f, 50.0f, 12.0f, false},
      // 100 units at 50 u/s is 4 s: 40 money of fishing against 41 and 39 in the bank.
      {"just more than the trip fishes", 41.0f, 100.0f, 50.0f, 10.0f, true},
      {"just less than the trip fishes", 39.0f, 100.0f, 50.0f, 10.0f, false},
      {"exactly what the trip fishes", 40.0f, 100.0f, 50.0f, 10.0f, false},
      // Faster sailing makes the same trip pay: 100 units at 100 u/s is 2 s, 20 money.
      {"a faster boat", 39.0f, 100.0f, 100.0f, 10.0f, true},
      {"nothing to fish meanwhile", 1.0f, 4500.0f, 50.0f, -1.0f, true},
      {"an empty bank is never worth it", 0.0f, 10.0f, 50.0f, 0.0f, false},
      // A boat that does not move (speed 0) counts as crawling at 1 u/s, not as dividing by zero.
      {"a boat at a standstill", 100.0f, 10.0f, 0.0f, 10.0f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bankTripPays(c.bank, c.distance, c.speed, c.rate), c.pays) << c.what;
}

}  // namespace
