/*
 * Checks how damaged saved values are handled: the reader gets a usable number, the original goes
 * to a second key ending in ".bad", and one error is logged. The fixture puts an in-memory store
 * behind the library's global store pointer, so `readInt` and `keepHeldAside` work on data the
 * test can inspect.
 */
#include "engine/core/saved_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"

namespace dh::saved {
namespace {

class SavedValueTest : public ::testing::Test {
 protected:
  void SetUp() override { setStore(&store); }
  // The store is a member of the fixture and dies with it, so the global pointer must be cleared
  // first.
  void TearDown() override { setStore(nullptr); }
  MemoryStore store;
};

// Same kind, same bits.
bool same(const StoreValue& a, const StoreValue& b) {
  // Visiting `b` unpacks its typed value for the comparison. Plain == would not do, because a NaN
  // differs from itself.
  return std::visit([&](const auto& v) { return sameStoreValue(a, v); }, b);
}

// An integer out of range goes to the nearest bound, so 11 reads as 10. A value of another kind,
// even the text "4", gives the fallback 3.
TEST_F(SavedValueTest, AnIntegerKeyIsReadInItsRangeAndAnythingElseIsKeptAsideAsItWas) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    StoreValue held;
    std::int32_t read;  // range 0..10, fallback 3
    bool refused;
  };
  for (const Case& c : {Case{std::int32_t{4}, 4, false}, Case{std::int32_t{0}, 0, false},
                        Case{std::int32_t{10}, 10, false}, Case{std::int32_t{11}, 10, true},
                        Case{std::int32_t{-1}, 0, true}, Case{std::int32_t{-1000000}, 0, true},
                        Case{2.0f, 3, true}, Case{nan, 3, true}, Case{std::string("4"), 3, true},
                        Case{std::string("\xff\xfe" "AB"), 3, true}, Case{std::string(), 3, true}}) {
    // Clears the previous row's ".bad" key as well, which would otherwise look like a refusal.
    store.deleteAll();
    store.setValue("k", c.held);
    log::Capture capture;
    EXPECT_EQ(readInt("k", 3, 0, 10), c.read);
    const std::optional<StoreValue> aside = store.value("k.bad");
    EXPECT_EQ(aside.has_value(), c.refused);
    if (c.refused) {
      ASSERT_TRUE(aside.has_value());
      EXPECT_TRUE(same(*aside, c.held)) << "the original kept with its kind and bytes";
      EXPECT_EQ(capture.count(log::Level::error), 1u);
      EXPECT_TRUE(capture.contains(log::Level::error, "key k "));
      EXPECT_EQ(store.getInt("k"), c.read) << "the key now holds the value used";
      log::Capture again;
      // The first read wrote the corrected value back, so the second finds nothing wrong.
      EXPECT_EQ(readInt("k", 3, 0, 10), c.read);
      EXPECT_EQ(again.count(log::Level::error), 0u) << "logged once, not on every read";
    } else {
      EXPECT_EQ(capture.lines().size(), 0u);
    }
  }
  store.deleteAll();
  EXPECT_EQ(readInt("absent", 3, 0, 10), 3);
  EXPECT_FALSE(store.hasKey("absent")) << "a missing value is no damage";
  EXPECT_FALSE(store.hasKey("absent.bad"));
}

// `checkRange` corrects its argument in place and returns the reason, empty when nothing changed.
// Both bounds belong to the range. Infinity takes the fallback 7, not the bound 100.
TEST_F(SavedValueTest, ARealOutsideItsRangeIsClampedAndOneNotFiniteTakesTheFallback) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, out;
    bool refused;
  };
  for (const Case& c : {Case{5.0f, 5.0f, false}, Case{0.0f, 0.0f, false}, Case{100.0f, 100.0f, false},
                        Case{100.5f, 100.0f, true}, Case{-0.5f, 0.0f, true}, Case{1e30f, 100.0f, true},
                        Case{inf, 7.0f, true}, Case{-inf, 7.0f, true},
                        Case{std::numeric_limits<float>::quiet_NaN(), 7.0f, true}}) {
    float v = c.in;
    const std::string reason = checkRange(v, 0.0f, 100.0f, 7.0f);
    EXPECT_EQ(!reason.empty(), c.refused) << c.in;
    EXPECT_EQ(v, c.out) << c.in;
  }
  double d = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(checkRange(d, 0.0, 1.0, 0.5).empty());
  EXPECT_EQ(d, 0.5);
  std::int32_t i = 12;
  EXPECT_FALSE(checkRange(i, 1, 10).empty());
  EXPECT_EQ(i, 10);
  i = 1;
  EXPECT_TRUE(checkRange(i, 1, 10).empty());
}

// The explicit length 4 keeps the zero byte and what follows it inside the string.
TEST_F(SavedValueTest, KeepingAsideCopiesEveryKindAsItIs) {
  for (const StoreValue& v : {StoreValue(std::int32_t{-5}), StoreValue(std::numeric_limits<float>::quiet_NaN()),
                              StoreValue(std::string("a\0b\xff", 4))}) {
    store.deleteAll();
    store.setValue("x", v);
    keepHeldAside("x", "test");
    ASSERT_TRUE(store.value("x.bad").has_value());
    EXPECT_TRUE(same(*store.value("x.bad"), v));
  }
  store.deleteAll();
  // With nothing held under the key, no ".bad" entry may appear.
  keepHeldAside("none", "test");
  EXPECT_FALSE(store.hasKey("none.bad"));
}

}  // namespace
}  // namespace dh::saved
