// A file the store cannot read is moved aside whole, never deleted, and a fresh store takes over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/store/device_store.hpp"
#include "store_test_support.hpp"

namespace dh {
namespace {

using test::RawDb;
using test::TempDir;

// A real store with enough rows to span many pages, closed so that everything is in the main file.
void writeGoodStore(const std::filesystem::path& file) {
  auto store = DeviceStore::open(file);
  // 400 values of 100 letters make 40,000 bytes of text alone, so the cases that cut or garble the
  // file really hit stored rows.
  for (int i = 0; i < 400; ++i) store->setString("Key" + std::to_string(i), std::string(100, 'a' + i % 26));
  store->commit();
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. make() leaves the bad file at the path it is given.
struct BadFileCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const BadFileCase& c, std::ostream* out) {
  *out << c.name;
}

class BadStoreFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadStoreFile, IsMovedAsideWithItsBytesAndAFreshStoreWorks) {
  TempDir dir;
  const auto file = dir / "store.db";
  GetParam().make(file);
  // Read before the store opens the file, as the reference for the moved copy; the check below
  // keeps an empty file from making that comparison meaningless.
  const std::string oldBytes = test::readBytes(file);
  ASSERT_FALSE(oldBytes.empty());

  {
    // Has to be in place before open(), which is where the error is logged.
    log::Capture capture;
    auto store = DeviceStore::open(file);
    // The file itself, and its log files when SQLite had made them.
    const auto moved = dir.entries("store.db.bad-");
    // moved[0] is used below, so the test must stop here if nothing was moved. The remaining names
    // are checked as extensions of that first one.
    ASSERT_GE(moved.size(), 1u);
    for (std::size_t i = 1; i < moved.size(); ++i)
      EXPECT_EQ(moved[i].string().substr(0, moved[0].string().size()), moved[0].string());
    EXPECT_EQ(test::readBytes(moved[0]), oldBytes);
    // One error for the whole move, naming both the old path and the new one, so that the reader
    // of the log can find the data.
    ASSERT_EQ(capture.count(log::Level::error), 1u);
    const std::string& line = capture.lines().back().text;
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(moved[0].string()), std::string::npos) << line;

    // The new store starts empty; nothing is carried over from the bad file.
    EXPECT_EQ(store->size(), 0u);
    store->setInt("Gold", 12);
    store->commit();
  }
  // The first store and its capture ended with the block above, so this open reads what was saved
  // and must find nothing to complain about.
  log::Capture capture;
  auto store = DeviceStore::open(file);
  EXPECT_EQ(store->getInt("Gold"), 12);
  EXPECT_EQ(capture.count(log::Level::error), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStoreFile,
    ::testing::Values(
        BadFileCase{"TextFile", [](const auto& f) { test::writeBytes(f, "Gold=10\nPearls=3\n"); }},
        BadFileCase{"Truncated",
                    [](const auto& f) {
                      // Cutting a good store in half keeps its valid beginning, so the damage
                      // can't be told from the first bytes.
                      writeGoodStore(f);
                      std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
                    }},
        BadFileCase{"GarbledPages",
                    [](const auto& f) {
                      writeGoodStore(f);
                      std::string bytes = test::readBytes(f);
                      // The first 4096 bytes, with SQLite's header, stay whole; beyond them every
                      // seventh byte is overwritten.
                      for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xa5);
                      test::writeBytes(f, bytes);
                    }},
        BadFileCase{
            "AnotherProgramsDatabase",
            [](const auto& f) {
              // A sound SQLite database, but without the table kv. The temporary RawDb ends with
              // the statement, before the test reads the file's bytes.
              RawDb(f).exec(
                  "CREATE TABLE players(name TEXT, score INTEGER); INSERT INTO players VALUES('x', 1)");
            }},
        BadFileCase{"TableOfAnotherLayout",
                    [](const auto& f) {
                      // The table name fits, but the kind column is not there.
                      RawDb(f).exec(
                          "CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('Gold', 10)");
                    }},
        BadFileCase{"KeyIsNotThePrimaryKey",
                    [](const auto& f) {
                      // The three columns fit, but without a primary key the table could hold the
                      // same key twice.
                      RawDb(f).exec(
                          "CREATE TABLE kv(key TEXT, kind INTEGER, value); INSERT INTO kv VALUES('a', 0, 1)");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

class BadFileNaming : public ::testing::Test {
 protected:
  // The clock set by a test is shared through Clock::device(), so it goes back to system time even
  // when a check has failed.
  void TearDown() override { Clock::device().useSystemTime(); }
};

TEST_F(BadFileNaming, TheNameCarriesTheUtcTimeAndTheLogFilesMoveAlong) {
  TempDir dir;
  const auto file = dir / "store.db";
  // A fixed time makes the new file name predictable, and it also puts both moves of this test in
  // the same second.
  Clock::device().setUtcNow(*DateTime::fromCivil({2024, 3, 5, 10, 20, 30, 0}, DateTimeKind::utc));
  test::writeBytes(file, "not a database");
  test::writeBytes(dir / "store.db-wal", "stale log");
  test::writeBytes(dir / "store.db-shm", "stale index");
  log::Capture capture;
  { auto store = DeviceStore::open(file); }
  EXPECT_EQ(test::readBytes(dir / "store.db.bad-20240305T102030Z"), "not a database");
  // The ending goes after the time stamp because SQLite looks for a log under the database's full
  // name plus "-wal"; the moved files still belong together.
  EXPECT_EQ(test::readBytes(dir / "store.db.bad-20240305T102030Z-wal"), "stale log");
  EXPECT_EQ(test::readBytes(dir / "store.db.bad-20240305T102030Z-shm"), "stale index");

  // A second bad file in the same second must not replace the first one.
  test::writeBytes(file, "also not a database");
  { auto store = DeviceStore::open(file); }
  EXPECT_EQ(test::readBytes(dir / "store.db.bad-20240305T102030Z"), "not a database");
  // The stamp is already taken, so the second file gets "-2" and the first keeps its bytes.
  EXPECT_EQ(test::readBytes(dir / "store.db.bad-20240305T102030Z-2"), "also not a database");
  EXPECT_EQ(capture.count(log::Level::error), 2u);
}

TEST(BadStoreRow, AnUnreadableRowIsReportedAndLeftInTheFile) {
  TempDir dir;
  const auto file = dir / "store.db";
  { auto store = DeviceStore::open(file); }
  // The open above made the table, so these rows go in beside the store's back. Gold is readable;
  // Huge has the same kind, but 9999999999 is more than 32 bits hold. Strange and Words fail on
  // their kind or on a value that doesn't fit it.
  RawDb(file).exec(
      "INSERT INTO kv VALUES('Gold', 0, 10), ('Strange', 9, 'x'), ('Huge', 0, 9999999999), ('Words', 2, 12)");
  log::Capture capture;
  {
    auto store = DeviceStore::open(file);
    EXPECT_EQ(store->getInt("Gold"), 10);
    // An unreadable row counts as absent for the caller, yet each one is named in the log by its
    // quoted key.
    for (const char* key : {"Strange", "Huge", "Words"}) {
      EXPECT_FALSE(store->hasKey(key)) << key;
      EXPECT_TRUE(capture.contains(log::Level::error, std::string("\"") + key + "\"")) << key;
    }
    // A commit that follows must write the changed key without dropping the rows that were skipped
    // on loading.
    store->setInt("Gold", 11);
    store->commit();
  }
  RawDb raw(file);
  EXPECT_EQ(raw.value("Gold"), "11");
  EXPECT_EQ(raw.value("Strange"), "x") << "nothing is lost";
}

TEST(StoreLocation, AFolderThatCannotBeMadeThrowsWithThePath) {
  TempDir dir;
  // A plain file stands where the parent folder should be, so the folder can't be created.
  test::writeBytes(dir / "file", "a file, not a folder");
  const auto file = dir / "file" / "store.db";
  try {
    (void)DeviceStore::open(file);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // Searching for the parent's path also accepts a message with the full file path, which
    // contains it.
    EXPECT_NE(std::string(e.what()).find((dir / "file").string()), std::string::npos) << e.what();
  }
}

// Opens a store in a folder this process may read but not write: 0 when it throws naming the file,
// else the number of the check that failed. Permissions do not bind root, so under root it first
// gives up root for the unprivileged user "nobody" (it runs in a child of its own).
int openInLockedFolder(const std::filesystem::path& file) {
  // The group goes first: once the user is no longer root, the process may not change its group.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
  if (access(file.parent_path().c_str(), W_OK) == 0) return 11;  // the folder must really be locked here
  try {
    (void)DeviceStore::open(file);
    return 1;
  } catch (const std::runtime_error& e) {
    // A message without the path is printed to stderr, because the exit code alone would not show
    // what was thrown.
    if (std::string(e.what()).find(file.string()) == std::string::npos) {
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    }
  }
  return 0;
}

TEST(StoreLocation, AFolderThatCannotBeWrittenThrowsWithThePath) {
  TempDir dir;
  const auto folder = dir / "locked";
  std::filesystem::create_directory(folder);
  // Everyone may look in (the child that gave up root too); nobody may write.
  const auto readable = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                        std::filesystem::perms::others_read;
  const auto listable = std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                        std::filesystem::perms::others_exec;
  std::filesystem::permissions(folder, readable | listable);
  // The outer folder must let others pass through too, or the child without root could not reach
  // the locked one. The owner keeps write permission here.
  std::filesystem::permissions(dir.path(), readable | listable | std::filesystem::perms::owner_write);
  // The statement runs in a child process, so giving up root doesn't affect later tests. The exit
  // code carries the number of the failed check, and the empty pattern accepts any output.
  EXPECT_EXIT(std::exit(openInLockedFolder(folder / "store.db")), testing::ExitedWithCode(0), "");
  // The failed open must leave nothing behind: no file inside the folder and no moved copy beside
  // it.
  EXPECT_TRUE(dir.entries("locked").size() == 1 && std::filesystem::is_empty(folder));
}

TEST(StoreLocation, AFolderInPlaceOfTheFileThrowsAndIsLeftAlone) {
  TempDir dir;
  const auto file = dir / "store.db";
  std::filesystem::create_directory(file);
  test::writeBytes(file / "keep.txt", "mine");
  // A folder is not handled like an unreadable file: open() throws, and keep.txt must still be
  // found under the original path, so nothing was renamed.
  EXPECT_THROW((void)DeviceStore::open(file), std::runtime_error);
  EXPECT_EQ(test::readBytes(file / "keep.txt"), "mine");
}

}  // namespace
}  // namespace dh
