#include "engine/core/memory_store.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"

namespace dh {
namespace {

TEST(MemoryStore, ValuesReadBackWithTheirType) {
  MemoryStore s;
  s.setInt("level", 7);
  s.setFloat("fuel", 0.25f);
  s.setString("name", "Deep Haul");
  EXPECT_TRUE(s.hasKey("level"));
  EXPECT_FALSE(s.hasKey("missing"));
  EXPECT_EQ(s.getInt("level"), 7);
  EXPECT_EQ(s.getFloat("fuel"), 0.25f);
  EXPECT_EQ(s.getString("name"), "Deep Haul");
  s.setString("level", "now a text");
  EXPECT_EQ(s.getString("level"), "now a text");
}

TEST(MemoryStore, AMissingKeyReadsAsTheFallbackWithoutAWarning) {
  MemoryStore s;
  log::Capture capture;
  EXPECT_EQ(s.getInt("missing", 5), 5);
  EXPECT_EQ(s.getFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(s.getString("missing", "none"), "none");
  EXPECT_EQ(capture.count(log::Level::warning), 0u);
}

TEST(MemoryStore, AValueOfAnotherTypeReadsAsTheFallbackAndWarns) {
  MemoryStore s;
  s.setInt("count", 3);
  s.setFloat("ratio", 2.0f);
  s.setString("text", "12");
  log::Capture capture;
  EXPECT_EQ(s.getFloat("count", -1.0f), -1.0f);
  EXPECT_EQ(s.getString("count", "fallback"), "fallback");
  EXPECT_EQ(s.getInt("ratio", -1), -1);
  EXPECT_EQ(s.getInt("text", -1), -1);
  EXPECT_EQ(capture.count(log::Level::warning), 4u);
  EXPECT_TRUE(capture.contains(log::Level::warning, "\"count\""));
  EXPECT_TRUE(capture.contains(log::Level::warning, "\"text\""));
  // The stored value is untouched.
  EXPECT_EQ(s.getInt("count"), 3);
}

TEST(MemoryStore, ChangesMakeItDirtyUntilCommitted) {
  MemoryStore s;
  EXPECT_FALSE(s.dirty());
  s.setInt("a", 1);
  EXPECT_TRUE(s.dirty());
  s.commit();
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(s.commits(), 1);

  s.deleteKey("not there");
  EXPECT_FALSE(s.dirty()) << "deleting nothing changes nothing";
  s.deleteKey("a");
  EXPECT_TRUE(s.dirty());
  EXPECT_FALSE(s.hasKey("a"));
  s.save();
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(s.commits(), 2);

  s.deleteAll();
  EXPECT_FALSE(s.dirty()) << "clearing an empty store changes nothing";
  s.setString("b", "x");
  s.commit();
  s.deleteAll();
  EXPECT_TRUE(s.dirty());
  EXPECT_TRUE(s.values().empty());
}

TEST(MemoryStore, TheGameStoreCanBeReplaced) {
  MemoryStore mine;
  setStore(&mine);
  store().setInt("x", 1);
  EXPECT_EQ(mine.getInt("x"), 1);
  setStore(nullptr);
  EXPECT_NE(&store(), &mine);
  EXPECT_FALSE(store().hasKey("x"));
}

}  // namespace
}  // namespace dh
