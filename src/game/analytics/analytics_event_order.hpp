#pragma once
// The order in which events were reported. The world hands out the indices of removed entities
// again, last removed first, so the entities of one frame's events do not come in the order they
// were made; the routing sends them by this number instead.
#include <cstdint>

namespace dh::game {

struct AnalyticsEventOrder {
  std::uint64_t sequence = 0;
};

}  // namespace dh::game
