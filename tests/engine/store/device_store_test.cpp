/*
 * Checks the key-value store through its public calls: what reads return from memory, what a
 * commit puts in the SQLite file, and what is left after a close, a killed process or a failed
 * write. Tests set values, commit, then look from outside, either by reopening the file in a new
 * store or through a separate RawDb connection that sees only committed rows. A store that is to
 * be reopened sits in an inner block, because its destructor closes it and also commits what is
 * pending. log::Capture records the log lines written while it lives, so where it is declared
 * decides which warnings and errors count.
 */
#include "engine/store/device_store.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/core/log.hpp"
#include "store_test_support.hpp"

namespace dh {
namespace {

using test::RawDb;
using test::TempDir;

class DeviceStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Built from dir, so it must stay declared after it. Stores are locals of the test body and
  // close before the fixture removes the folder.
  std::filesystem::path file = dir / "store.db";
};

TEST(DefaultStoreFile, LivesInTheDataFolder) {
  EXPECT_EQ(defaultStoreFile("/home/someone/.local/share/deephaul"),
            std::filesystem::path("/home/someone/.local/share/deephaul/store.db"));
}

TEST_F(DeviceStoreTest, OpenCreatesTheFolderAndAnEmptyStore) {
  const auto nested = dir / "a" / "b" / "store.db";
  auto store = DeviceStore::open(nested);
  EXPECT_TRUE(std::filesystem::exists(nested));
  EXPECT_EQ(store->size(), 0u);
  EXPECT_FALSE(store->dirty());
  // WAL mode is recorded in the database file itself, so a second connection can read it back.
  EXPECT_EQ(RawDb(nested).text("PRAGMA journal_mode"), "wal");
}

struct IntCase {
  const char* key;
  std::int32_t value;
};
struct FloatCase {
  const char* key;
  float value;
};
// The key is a std::string, unlike in the other two cases, because one key holds a zero byte that
// a C string would end at.
struct TextCase {
  std::string key;
  std::string value;
};

TEST_F(DeviceStoreTest, EveryKindOfValueSurvivesCommitAndReopen) {
  const IntCase ints[] = {{"zero", 0},
                          {"negative", -42},
                          {"min", std::numeric_limits<std::int32_t>::min()},
                          {"max", std::numeric_limits<std::int32_t>::max()}};
  const FloatCase floats[] = {{"tenth", 0.1f},
                              {"negativeZero", -0.0f},
                              {"tiny", std::numeric_limits<float>::denorm_min()},
                              {"largest", std::numeric_limits<float>::max()},
                              {"infinity", -std::numeric_limits<float>::infinity()}};
  // The explicit lengths 7 and 3 keep the zero bytes: "nul", a zero and "key" make 7. A write or
  // read that stopped at the zero would lose the tail. The quoted SQL must come back as plain
  // data, with the table intact.
  const TextCase texts[] = {{"empty", ""},
                            {"unicode", "Fang: 12 \xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x9f"},
                            {"json", R"({"Gold":10,"Pearls":[1,2]})"},
                            {"quote'key\"; DROP TABLE kv; --", "'); DELETE FROM kv; --"},
                            {std::string("nul\0key", 7), std::string("a\0b", 3)},
                            {"long", std::string(200'000, 'x')},
                            {"", "the empty key is a key too"}};
  {
    auto store = DeviceStore::open(file);
    for (const auto& c : ints) store->setInt(c.key, c.value);
    for (const auto& c : floats) store->setFloat(c.key, c.value);
    for (const auto& c : texts) store->setString(c.key, c.value);
    store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->commit();
  }
  log::Capture capture;
  auto store = DeviceStore::open(file);
  // The fallback 7 is none of the stored ints, so a lost key fails here instead of passing by its
  // fallback. The floats and texts use fallbacks chosen the same way.
  for (const auto& c : ints) EXPECT_EQ(store->getInt(c.key, 7), c.value) << c.key;
  // Bits are compared because == takes -0.0f and 0.0f as equal, and would miss a lost sign.
  for (const auto& c : floats)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->getFloat(c.key, 7.0f)),
              std::bit_cast<std::uint32_t>(c.value))
        << c.key;
  for (const auto& c : texts) EXPECT_EQ(store->getString(c.key, "fallback"), c.value) << c.key;
  // NaN equals nothing, itself included, so it is kept out of the table and tested by kind, not by
  // its bits.
  EXPECT_TRUE(std::isnan(store->getFloat("nan", 7.0f)));
  // 4 ints, 5 floats, 7 texts and the NaN make 17 keys; two keys merged into one would show here.
  EXPECT_EQ(store->size(), std::size(ints) + std::size(floats) + std::size(texts) + 1);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
}

TEST_F(DeviceStoreTest, MissingKeysReadAsTheFallback) {
  auto store = DeviceStore::open(file);
  log::Capture capture;
  EXPECT_FALSE(store->hasKey("Gold"));
  EXPECT_EQ(store->getInt("Gold", 5), 5);
  EXPECT_EQ(store->getFloat("Gold", 2.5f), 2.5f);
  EXPECT_EQ(store->getString("Gold", "none"), "none");
  EXPECT_EQ(capture.count(log::Level::warning), 0u);
}

TEST_F(DeviceStoreTest, AReadOfTheWrongTypeGivesTheFallbackAndWarnsWithTheKey) {
  auto store = DeviceStore::open(file);
  store->setInt("Gold", 10);
  store->setString("Name", "Skiff");
  log::Capture capture;
  EXPECT_EQ(store->getFloat("Gold", 2.5f), 2.5f);
  EXPECT_EQ(store->getString("Gold", "none"), "none");
  EXPECT_EQ(store->getInt("Name", -1), -1);
  // One warning for each of the three mismatched reads; the second bad read of "Gold" is reported
  // too.
  EXPECT_EQ(capture.count(log::Level::warning), 3u);
  EXPECT_TRUE(capture.contains(log::Level::warning, "\"Gold\""));
  EXPECT_TRUE(capture.contains(log::Level::warning, "\"Name\""));
  // The value itself is untouched.
  EXPECT_EQ(store->getInt("Gold"), 10);
}

TEST_F(DeviceStoreTest, AKeyWrittenWithAnotherTypeTakesTheNewType) {
  {
    auto store = DeviceStore::open(file);
    store->setInt("Level", 3);
    store->commit();
    // The first commit has already made a row for "Level", so this one must replace both its value
    // and its type.
    store->setString("Level", "three");
    store->commit();
  }
  auto store = DeviceStore::open(file);
  EXPECT_EQ(store->getString("Level"), "three");
}

TEST_F(DeviceStoreTest, DeletesReachTheFile) {
  {
    auto store = DeviceStore::open(file);
    store->setInt("a", 1);
    store->setInt("b", 2);
    store->setInt("c", 3);
    store->commit();
    store->deleteKey("b");
    EXPECT_FALSE(store->hasKey("b"));
    store->commit();
  }
  {
    auto store = DeviceStore::open(file);
    EXPECT_TRUE(store->hasKey("a"));
    EXPECT_FALSE(store->hasKey("b"));
    EXPECT_TRUE(store->hasKey("c"));
    // Everything goes, then a key written after deleteAll() in the same frame stays.
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("a"));
    // The commit has to clear the old rows before it writes "d"; in the other order the new key
    // would be lost with them.
    store->setInt("d", 4);
    store->commit();
  }
  auto store = DeviceStore::open(file);
  EXPECT_EQ(store->size(), 1u);
  EXPECT_EQ(store->getInt("d"), 4);
  EXPECT_EQ(RawDb(file).text("SELECT count(*) FROM kv"), "1");
}

TEST_F(DeviceStoreTest, AKeySetThenDeletedBeforeTheCommitIsNotWritten) {
  auto store = DeviceStore::open(file);
  store->setInt("kept", 1);
  store->commit();
  // "kept" already has a row in the file, so dropping the pending write is not enough: the delete
  // must still be carried out there. "brief" never had a row.
  store->setInt("kept", 2);
  store->deleteKey("kept");
  store->setInt("brief", 3);
  store->deleteKey("brief");
  EXPECT_TRUE(store->dirty());
  store->commit();
  RawDb raw(file);
  EXPECT_EQ(raw.value("kept"), std::nullopt);
  EXPECT_EQ(raw.value("brief"), std::nullopt);
}

TEST_F(DeviceStoreTest, OnlyRealChangesMakeTheStoreDirty) {
  auto store = DeviceStore::open(file);
  EXPECT_FALSE(store->dirty());
  store->deleteKey("absent");
  store->deleteAll();
  EXPECT_FALSE(store->dirty()) << "deleting what is not there changes nothing";

  store->setInt("i", 1);
  store->setFloat("f", 0.0f);
  store->setString("s", "x");
  EXPECT_TRUE(store->dirty());
  store->commit();
  EXPECT_FALSE(store->dirty());

  store->setInt("i", 1);
  store->setFloat("f", 0.0f);
  store->setString("s", "x");
  EXPECT_FALSE(store->dirty()) << "the same values again are no change";

  store->setFloat("f", -0.0f);
  EXPECT_TRUE(store->dirty()) << "-0 is another float than 0";
  store->commit();
  // "i" holds the int 1, so a comparison by number alone would wrongly see no change.
  store->setFloat("i", 1.0f);
  EXPECT_TRUE(store->dirty()) << "the same number as another type is a change";
  // Clears the dirty flag, so that the next check can only be met by deleteAll().
  store->commit();
  store->deleteAll();
  EXPECT_TRUE(store->dirty());
}

TEST_F(DeviceStoreTest, CommitWritesOnlyWhenSomethingChanged) {
  auto store = DeviceStore::open(file);
  store->setInt("Gold", 1);
  store->commit();
  // Both looks at data_version must come from this one connection, as its values cannot be
  // compared between connections.
  RawDb raw(file);
  // data_version changes when another connection has committed since the last look.
  const auto before = raw.text("PRAGMA data_version");
  store->commit();
  store->setInt("Gold", 1);
  store->commit();
  EXPECT_EQ(raw.text("PRAGMA data_version"), before);
  // A real change must move data_version, which proves that the equality above was not just a
  // blind probe.
  store->setInt("Gold", 2);
  store->commit();
  EXPECT_NE(raw.text("PRAGMA data_version"), before);
  EXPECT_EQ(raw.value("Gold"), "2");
}

TEST_F(DeviceStoreTest, WritesAreOnlyInMemoryUntilTheCommit) {
  auto store = DeviceStore::open(file);
  store->setInt("Gold", 10);
  store->commit();
  store->setInt("Gold", 20);
  store->setString("Boat", "Skiff");
  EXPECT_EQ(store->getInt("Gold"), 20) << "reads see the write at once";

  RawDb raw(file);
  EXPECT_EQ(raw.value("Gold"), "10");
  EXPECT_EQ(raw.value("Boat"), std::nullopt);
  store->commit();
  EXPECT_EQ(raw.value("Gold"), "20");
  EXPECT_EQ(raw.value("Boat"), "Skiff");
}

TEST_F(DeviceStoreTest, AProcessThatDiesKeepsOnlyWhatItCommitted) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Opened after the fork, because an SQLite connection must not be carried from a parent into
    // its child.
    auto store = DeviceStore::open(file);
    store->setInt("committed", 1);
    store->commit();
    store->setInt("committed", 2);
    store->setInt("uncommitted", 3);
    // Returning from the test instead would also destroy the child's copy of the fixture, and with
    // it the folder the parent still needs.
    _exit(0);  // no destructor: as if the process were killed here
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A crash or an uncaught exception in the child ends it by a signal, so it fails here and is not
  // mistaken for lost data.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto store = DeviceStore::open(file);
  EXPECT_EQ(store->getInt("committed"), 1);
  EXPECT_FALSE(store->hasKey("uncommitted"));
}

TEST_F(DeviceStoreTest, ClosingTheStoreCommitsWhatIsPending) {
  {
    auto store = DeviceStore::open(file);
    store->setString("Boat", "Trawler");
  }
  auto store = DeviceStore::open(file);
  EXPECT_EQ(store->getString("Boat"), "Trawler");
}

TEST_F(DeviceStoreTest, ACommitThatCannotWriteKeepsTheChangesForTheNextOne) {
  auto store = DeviceStore::open(file);
  store->setInt("Gold", 1);
  store->commit();
  store->setInt("Gold", 2);
  // Leaves a pending wipe plus one new key. The failed commits must keep the wipe as well as the
  // write, or the old "Gold" row would survive the retry.
  store->deleteAll();
  store->setInt("Pearls", 5);
  {
    // Another writer holds the file for longer than the store waits.
    RawDb other(file);
    // Takes the write lock at once, without changing a row; in WAL mode others can still read but
    // not write.
    other.exec("BEGIN IMMEDIATE");
    log::Capture capture;
    store->commit();
    EXPECT_TRUE(capture.contains(log::Level::error, file.string()));
    EXPECT_TRUE(store->dirty());
    store->commit();
    EXPECT_EQ(capture.count(log::Level::error), 1u) << "a lasting failure is reported once";
    other.exec("ROLLBACK");
  }
  EXPECT_EQ(store->getInt("Pearls"), 5) << "memory keeps the new values meanwhile";
  store->commit();
  EXPECT_FALSE(store->dirty());
  RawDb raw(file);
  EXPECT_EQ(raw.value("Gold"), std::nullopt);
  EXPECT_EQ(raw.value("Pearls"), "5");
}

TEST_F(DeviceStoreTest, AWriteThatFailsInsideTheTransactionRollsBackAndIsRetried) {
  auto store = DeviceStore::open(file);
  store->setInt("Gold", 1);
  store->setInt("Pearls", 1);
  store->commit();
  // The file refuses one key, as a full disk would refuse a page: the transaction has begun and
  // some rows may already be written when the insert fails.
  RawDb(file).exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'Broken' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  store->setInt("Gold", 2);
  store->deleteKey("Pearls");
  // The trigger refuses only this key; the update of "Gold" and the delete of "Pearls" would
  // succeed alone. RAISE(ABORT) undoes just the failing statement and leaves the transaction open,
  // so the store has to roll back the rest itself.
  store->setInt("Broken", 7);
  {
    log::Capture capture;
    store->commit();
    EXPECT_TRUE(capture.contains(log::Level::error, file.string()));
    EXPECT_TRUE(store->dirty());
    store->commit();
    EXPECT_EQ(capture.count(log::Level::error), 1u) << "a lasting failure is reported once";
  }
  {
    RawDb raw(file);
    EXPECT_EQ(raw.value("Gold"), "1") << "nothing of the failed frame reaches the file";
    EXPECT_EQ(raw.value("Pearls"), "1");
  }
  EXPECT_EQ(store->getInt("Gold"), 2) << "memory keeps the new values meanwhile";
  // The trigger is still in the file, but it fires on inserts only, so deleting a key that has no
  // row passes.
  store->deleteKey("Broken");  // the next frame no longer writes the refused key
  log::Capture capture;
  store->commit();
  EXPECT_FALSE(store->dirty());
  // The store remembers that commits were failing and reports the recovery as a message, not a
  // warning.
  EXPECT_TRUE(capture.contains(log::Level::message, "works again"));
  RawDb raw(file);
  EXPECT_EQ(raw.value("Gold"), "2") << "the changes kept pending are written by the later commit";
  EXPECT_EQ(raw.value("Pearls"), std::nullopt);
  EXPECT_EQ(raw.value("Broken"), std::nullopt);
}

}  // namespace
}  // namespace dh
