/*
 * Checks MemoryStore, a key-value store that remembers the type of each value and whether anything
 * has changed since the last commit. Reads with the wrong type give the fallback and log a
 * warning, which the tests observe through log::Capture. Only real changes make the store dirty,
 * so rewriting an equal value or deleting a missing key leaves it as it was. The last test swaps
 * the store that the rest of the program reaches through store().
 */
#include "engine/core/memory_store.hpp"

#include <gtest/gtest.h>

#include <limits>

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
  // A write replaces the type along with the value, so the key that held an integer now reads as a
  // text.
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
  // The text "12" is not converted, although it looks like a number.
  EXPECT_EQ(s.getInt("text", -1), -1);
  // Every mismatched read warns, so "count", read twice, accounts for two of the four.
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
  // save counts as a commit too, which takes the counter from 1 to 2.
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

// Same rule as the device store: a system that rewrites an unchanged value every frame must not
// cost a commit per frame.
TEST(MemoryStore, WritingTheValueAKeyAlreadyHoldsChangesNothing) {
  MemoryStore s;
  s.setInt("i", 1);
  s.setFloat("f", 0.0f);
  // NaN is unequal to itself under ==, so a plain comparison would see a change on each write. The
  // reverse holds for -0 and 0, which are equal under == but must count as different below.
  s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  s.setString("s", "x");
  s.commit();

  s.setInt("i", 1);
  s.setFloat("f", 0.0f);
  s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  s.setString("s", "x");
  EXPECT_FALSE(s.dirty()) << "the same values again are no change";

  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so the store has to be
    // passed in.
    void (*write)(MemoryStore&);
  };
  const Case changes[] = {
      {"another integer", [](MemoryStore& m) { m.setInt("i", 2); }},
      {"-0 is another float than 0", [](MemoryStore& m) { m.setFloat("f", -0.0f); }},
      {"another text", [](MemoryStore& m) { m.setString("s", "y"); }},
      {"the same number as another type", [](MemoryStore& m) { m.setFloat("i", 1.0f); }},
      {"the same digits as a text", [](MemoryStore& m) { m.setString("i", "1"); }},
      {"a new key", [](MemoryStore& m) { m.setInt("new", 0); }},
  };
  for (const Case& c : changes) {
    // Each case starts from a new, committed store; otherwise the first change would leave it
    // dirty and hide a later one that goes unnoticed.
    MemoryStore m;
    m.setInt("i", 1);
    m.setFloat("f", 0.0f);
    m.setString("s", "x");
    m.commit();
    c.write(m);
    EXPECT_TRUE(m.dirty()) << c.what;
  }
}

TEST(MemoryStore, ATextRewrittenReadsBackAsTheLastOneWritten) {
  // Texts are rewritten in place: a shorter one after a longer one, another type and back.
  MemoryStore s;
  // The lengths go down, to zero and up again, so leftovers of a longer text or a buffer that is
  // too short would show.
  const std::string_view texts[] = {"[1.25,-3.5,1000.125]", "[1,2]", "",
                                    "a much longer text than any before it"};
  for (std::string_view text : texts) {
    s.setString("pos", text);
    EXPECT_EQ(s.getString("pos"), text);
  }
  s.setInt("pos", 3);
  EXPECT_EQ(s.getInt("pos"), 3);
  s.setString("pos", "[4,5]");
  EXPECT_EQ(s.getString("pos"), "[4,5]");
}

TEST(MemoryStore, TheGameStoreCanBeReplaced) {
  MemoryStore mine;
  setStore(&mine);
  store().setInt("x", 1);
  EXPECT_EQ(mine.getInt("x"), 1);
  // The global store points at the local mine, so it must be released before mine goes out of
  // scope. After nullptr, store() gives another store, in which "x" was not written.
  setStore(nullptr);
  EXPECT_NE(&store(), &mine);
  EXPECT_FALSE(store().hasKey("x"));
}

}  // namespace
}  // namespace dh
