#pragma once
// The gift chest's reward: a kind drawn at random, its amount from the player's income, and the
// rules that refuse a draw (caviar before 20 minutes of play, nothing to give).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "game/state/currency.hpp"

namespace dh {
class Random;
}

namespace dh::game {

enum class AdType : std::int32_t { money = 0, caviar = 1, specialFish = 2, max = 3 };

struct ChestRewardInputs {
  double playTime = 0.0;  // seconds
  int k = 1;              // the reward-value experiment's factor, 1 or 2
  // The player's income per minute of a currency.
  std::function<float(Currency::Type)> income;
  // A special fish currency the player needs for the next upgrades, if any.
  std::function<std::optional<Currency::Type>()> neededFish;
};

struct ChestReward {
  AdType type = AdType::money;
  Cost cost;
};

// x to the nearest integer, halves to the even neighbour.
[[nodiscard]] float nearEven(float x);
// The amount of the last entry of `type`, 0 when there is none.
[[nodiscard]] float GetRes(std::span<const Cost> costs, Currency::Type type);

// One draw of kind `type`: the reward when the draw is accepted.
[[nodiscard]] std::optional<ChestReward> tryChestReward(AdType type, const ChestRewardInputs& in);
// Draws kinds until one is accepted. A money draw always is; after `maxDraws` refusals (a very
// unlikely run) the money reward is given.
[[nodiscard]] ChestReward drawChestReward(Random& random, const ChestRewardInputs& in, int maxDraws = 256);

// The key that opens a reward of `type` instead of an ad.
[[nodiscard]] Currency::Type keyTypeFor(Currency::Type type);

}  // namespace dh::game
