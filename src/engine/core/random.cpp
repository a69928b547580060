/*
 * Turns one seed into two 64-bit words of state. nextU32 steps them and the other draws are built
 * on it, so the order of calls decides the results. An empty integer range draws nothing.
 */
#include "engine/core/random.hpp"

#include <cmath>

namespace dh {
namespace {

std::uint64_t splitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::reseed(std::uint64_t seed) {
  state_[0] = splitMix(seed);
  state_[1] = splitMix(seed);
}

std::uint32_t Random::nextU32() {
  // xorshift128+
  std::uint64_t s1 = state_[0];
  const std::uint64_t s0 = state_[1];
  state_[0] = s0;
  s1 ^= s1 << 23;
  state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<std::uint32_t>((state_[1] + s0) >> 32);
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The 64-bit subtraction cannot overflow; the draw's share of 2^32 then picks the offset: span 6
  // and draw 0x80000000 give 3.
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>((nextU32() * span) >> 32));
}

float Random::value() {
  // 24 bits over [0, 2^24] so both ends are reachable.
  return static_cast<float>(nextU32() % 16777217u) / 16777216.0f;
}

float Random::range(float minInclusive, float maxInclusive) {
  const float t = value();
  return minInclusive + (maxInclusive - minInclusive) * t;
}

glm::vec2 Random::insideUnitCircle() {
  const float angle = value() * 6.28318530718f;
  // The square root evens out the area: a draw of 0.25 gives radius 0.5, which encloses a quarter
  // of the circle.
  const float r = std::sqrt(value());
  return {r * std::cos(angle), r * std::sin(angle)};
}

Random& Random::shared() {
  static Random instance;
  return instance;
}

}  // namespace dh
