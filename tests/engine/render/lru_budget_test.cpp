// The order in which cached pictures go: oldest first, by count and by bytes, never one the frame
// being drawn still uses.
#include "engine/render/lru_budget.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace dh::render {
namespace {

// Drops victims until none is offered; returns them in order.
std::vector<std::uint32_t> drain(LruBudget& b, std::int64_t frame, std::size_t extra = 0) {
  std::vector<std::uint32_t> out;
  while (const std::optional<std::uint32_t> v = b.victim(frame, extra)) {
    out.push_back(*v);
    b.remove(*v);
  }
  return out;
}

TEST(LruBudget, DropsTheLeastRecentlyUsedUntilBothLimitsHold) {
  struct Case {
    const char* what;
    std::size_t maxEntries;
    std::size_t maxBytes;
    std::vector<std::size_t> bytes;  // slot i added at frame i
    std::vector<std::uint32_t> touched;  // touched in this order at frame 100
    std::int64_t frame;                  // the frame asking
    std::size_t extra;
    std::vector<std::uint32_t> dropped;
  };
  const std::vector<Case> cases = {
      {"within both limits nothing goes", 4, 1000, {100, 100, 100, 100}, {}, 200, 0, {}},
      {"one over the count: the oldest", 3, 1000, {100, 100, 100, 100}, {}, 200, 0, {0}},
      {"over the bytes: oldest until they fit", 10, 250, {100, 100, 100, 100}, {}, 200, 0, {0, 1}},
      {"exactly at the byte limit fits", 10, 300, {100, 100, 100}, {}, 200, 0, {}},
      {"a touched slot is young again", 3, 1000, {100, 100, 100, 100}, {0}, 200, 0, {1}},
      {"touches reorder all", 2, 1000, {1, 1, 1, 1}, {3, 0, 2, 1}, 200, 0, {3, 0}},
      {"one big picture pushes out many small", 10, 1000, {100, 100, 100, 950}, {}, 200, 0, {0, 1, 2}},
      {"room for a picture to come", 10, 350, {100, 100, 100}, {}, 200, 200, {0, 1}},
      {"room for one more by count", 3, 1000, {1, 1, 1}, {}, 200, 1, {0}},
      {"what this frame used stays, even over budget", 1, 10, {100, 100, 100}, {}, 1, 0, {0}},
      {"a touch this frame protects", 1, 10, {100, 100, 100}, {0, 1, 2}, 100, 0, {}},
  };
  for (const Case& c : cases) {
    LruBudget b(c.maxEntries, c.maxBytes);
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
      b.add(static_cast<std::uint32_t>(i), c.bytes[i], static_cast<std::int64_t>(i));
    for (std::uint32_t s : c.touched) b.touch(s, 100);
    EXPECT_EQ(drain(b, c.frame, c.extra), c.dropped) << c.what;
  }
}

TEST(LruBudget, CountsFollowAddsRemovesAndReusedSlots) {
  LruBudget b(10, 1000);
  b.add(5, 300, 0);
  b.add(2, 200, 0);
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(b.bytes(), 500u);
  b.add(5, 50, 1);  // the slot holds a new picture
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(b.bytes(), 250u);
  b.remove(2);
  b.remove(2);  // twice: no effect
  b.touch(2, 3);
  EXPECT_FALSE(b.holds(2));
  EXPECT_TRUE(b.holds(5));
  EXPECT_EQ(b.size(), 1u);
  EXPECT_EQ(b.bytes(), 50u);
  b.remove(5);
  EXPECT_EQ(b.victim(10, 5000), std::nullopt) << "nothing held, nothing to drop";
  // The list is whole again after emptying: the newest and oldest ends are set anew.
  b.add(1, 600, 4);
  b.add(7, 600, 5);
  EXPECT_EQ(drain(b, 9), std::vector<std::uint32_t>{1});
}

}  // namespace
}  // namespace dh::render
