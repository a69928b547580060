#pragma once
// The game's random source: seeded, so that headless runs are reproducible. Same sequence on every
// machine for the same seed (our own generator, no standard-library distribution).
#include <cstdint>
#include <glm/vec2.hpp>

namespace dh {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed'deeb'4a11ull) { reseed(seed); }
  void reseed(std::uint64_t seed);

  // Whole number in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  [[nodiscard]] int range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive] (either order of the bounds).
  [[nodiscard]] float range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  [[nodiscard]] float value();
  // A point inside the unit circle, uniformly.
  [[nodiscard]] glm::vec2 insideUnitCircle();

  [[nodiscard]] std::uint32_t nextU32();

  // The process's shared source, seeded by the frame loop at start.
  static Random& shared();

 private:
  std::uint64_t state_[2] = {};
};

}  // namespace dh
