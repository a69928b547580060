/*
 * Works out what a gift chest holds. drawChestReward() picks kinds at random and lets
 * tryChestReward() accept or refuse each, falling back to money when the draws run out. Amounts
 * grow with the income and need callbacks supplied by the caller; a missing one counts as no
 * income or no needed fish.
 */
#include "game/offers/chest_reward.hpp"

#include <cmath>

#include "engine/core/random.hpp"

namespace dh::game {

// Follows the current rounding mode, by default to even: 2.5 gives 2 and 3.5 gives 4.
float nearEven(float x) { return std::nearbyint(x); }

float GetRes(std::span<const Cost> costs, Currency::Type type) {
  float amount = 0.0f;
  for (const Cost& c : costs)
    if (c.type == type) amount = c.value;
  return amount;
}

namespace {
float incomeOf(const ChestRewardInputs& in, Currency::Type t) { return in.income ? in.income(t) : 0.0f; }
}  // namespace

std::optional<ChestReward> tryChestReward(AdType type, const ChestRewardInputs& in) {
  const float k = static_cast<float>(in.k);
  switch (type) {
    case AdType::money: {
      // More than an hour of play raises the money from three minutes of income to five.
      const float times = in.playTime > 3600.0 ? 5.0f : 3.0f;
      return ChestReward{type, {Currency::Type::Money, k * times * incomeOf(in, Currency::Type::Money)}};
    }
    case AdType::caviar: {
      // Eight MiniCaviar count as one Caviar: with k 2 and incomes of 1 and 4, 2 * (1 + 0.5) * 6
      // gives 18.
      const float amount = nearEven(
          k * (incomeOf(in, Currency::Type::Caviar) + 0.125f * incomeOf(in, Currency::Type::MiniCaviar)) * 6.0f);
      if (in.playTime > 1200.0 && amount > 0.0f) return ChestReward{type, {Currency::Type::Caviar, amount}};
      return std::nullopt;
    }
    case AdType::specialFish: {
      const std::optional<Currency::Type> fish = in.neededFish ? in.neededFish() : std::nullopt;
      if (!fish) return std::nullopt;
      const float amount = nearEven(incomeOf(in, *fish) * 10.0f * k);
      // Tested after rounding: an income of 0.04 with k 1 gives 0.4, rounds to 0 and is refused.
      // The negated form turns away NaN as well.
      if (!(amount > 0.0f)) return std::nullopt;
      return ChestReward{type, {*fish, amount}};
    }
    case AdType::max:
      break;
  }
  return std::nullopt;
}

ChestReward drawChestReward(Random& random, const ChestRewardInputs& in, int maxDraws) {
  for (int i = 0; i < maxDraws; ++i) {
    const auto type = static_cast<AdType>(random.range(0, 3));
    if (std::optional<ChestReward> r = tryChestReward(type, in)) return *r;
  }
  // The money case returns a reward on every path, even one of 0, so there is always a value to
  // take here.
  return *tryChestReward(AdType::money, in);
}

Currency::Type keyTypeFor(Currency::Type type) {
  if (type == Currency::Type::Money) return Currency::Type::KeyMoney;
  if (type == Currency::Type::Caviar) return Currency::Type::KeyCaviar;
  return Currency::Type::KeySpecialFish;
}

}  // namespace dh::game
