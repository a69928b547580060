// A store file the player may read but not write: the game still starts, and says at once that
// nothing will be kept. Permissions do not bind root, so under root the checks run in a child that
// has given up root for the unprivileged user "nobody".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/store/device_store.hpp"
#include "engine/store/store_snapshot.hpp"
#include "store_test_support.hpp"

namespace dh {
namespace {

namespace fs = std::filesystem;

// 0 when every check holds, else the number of the first that failed.
int openReadOnly(const fs::path& file) {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
  if (access(file.c_str(), W_OK) == 0) return 11;  // the file must really be read-only here
  log::Capture capture;
  auto store = DeviceStore::open(file);
  if (store->getInt("coins") != 7) return 1;
  if (capture.count(log::Level::warning) != 1) return 2;
  if (!capture.contains(log::Level::warning, "is read-only; progress will not be saved")) return 3;
  store->setInt("coins", 8);
  store->commit();
  store->setInt("coins", 9);
  store->commit();
  // One warning at open, one error at the first failed commit, no more.
  if (capture.count(log::Level::warning) + capture.count(log::Level::error) != 2) return 4;
  if (store->getInt("coins") != 9) return 5;  // play goes on with the values in memory
  return 0;
}

TEST(DeviceStoreReadOnlyDeathTest, AReadOnlyFileWarnsOnceAtOpenAndKeepsItsValues) {
  test::TempDir dir;
  const auto file = dir / "store.db";
  {
    auto store = DeviceStore::open(file);
    store->setInt("coins", 7);
    store->commit();
  }
  const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto listable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const auto& e : fs::directory_iterator(dir.path())) fs::permissions(e.path(), readable);
  fs::permissions(dir.path(), readable | listable);
  EXPECT_EXIT(
      {
        try {
          std::exit(openReadOnly(file));
        } catch (const std::exception& e) {
          std::fprintf(stderr, "%s\n", e.what());
          std::exit(20);
        }
      },
      testing::ExitedWithCode(0), "");
}

// A file the player may write, in a folder they may not: SQLite could not make its log there, so the
// file opens as it stands, as a read-only file does.
int openInAFolderThatCannotBeWritten(const fs::path& file) {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
  if (access(file.c_str(), W_OK) != 0) return 11;                  // the file itself may be written
  if (access(file.parent_path().c_str(), W_OK) == 0) return 12;  // its folder may not
  log::Capture capture;
  auto store = DeviceStore::open(file);
  if (store->getInt("coins") != 7) return 1;
  if (!capture.contains(log::Level::warning, "is read-only; progress will not be saved")) return 3;
  store->setInt("coins", 8);
  store->commit();
  if (store->getInt("coins") != 8) return 5;
  return 0;
}

TEST(DeviceStoreReadOnlyDeathTest, AWritableFileInAFolderThatCannotBeWrittenOpensAsItStands) {
  test::TempDir dir;
  const auto file = dir / "store.db";
  {
    auto store = DeviceStore::open(file);
    store->setInt("coins", 7);
    store->commit();
  }
  const auto everyone = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read |
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const auto listable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read |
                        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const auto& e : fs::directory_iterator(dir.path())) fs::permissions(e.path(), everyone);
  fs::permissions(dir.path(), listable);
  EXPECT_EXIT(
      {
        try {
          std::exit(openInAFolderThatCannotBeWritten(file));
        } catch (const std::exception& e) {
          std::fprintf(stderr, "%s\n", e.what());
          std::exit(20);
        }
      },
      testing::ExitedWithCode(0), "");
  fs::permissions(dir.path(), fs::perms::owner_all);
}

TEST(DeviceStore, AnEmptyFileStartsANewGameAndSaysSo) {
  test::TempDir dir;
  const auto file = dir / "store.db";
  std::ofstream(file).close();
  log::Capture capture;
  auto store = DeviceStore::open(file);
  EXPECT_EQ(store->size(), 0u);
  EXPECT_TRUE(capture.contains(log::Level::warning, "\"" + file.string() + "\" is empty; a new game starts"));
  store->setInt("coins", 3);
  store->commit();
  store.reset();
  EXPECT_EQ(DeviceStore::open(file)->getInt("coins"), 3);
}

// What a game killed while it made its store could leave: a database with its header (and its log
// mode) but no table. Whoever reads it sees an empty store, and the game starts anew in it, saying so.
TEST(DeviceStore, ADatabaseWithoutTheTableStartsANewGameAndSaysSo) {
  test::TempDir dir;
  const auto file = dir / "store.db";
  { test::RawDb(file).exec("PRAGMA journal_mode=WAL"); }
  ASSERT_GT(fs::file_size(file), 0u);
  EXPECT_TRUE(readStoreSnapshot(file).empty());
  log::Capture capture;
  auto store = DeviceStore::open(file);
  EXPECT_EQ(store->size(), 0u);
  EXPECT_TRUE(capture.contains(log::Level::warning, "\"" + file.string() + "\" holds no saved game; a new game starts"));
  EXPECT_EQ(capture.count(log::Level::warning) + capture.count(log::Level::error), 1u) << "one line says it";
  store->setInt("coins", 3);
  store->commit();
  store.reset();
  const std::vector<StoreRow> rows = readStoreSnapshot(file);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, "coins");
  log::Capture again;
  EXPECT_EQ(DeviceStore::open(file)->getInt("coins"), 3);
  EXPECT_EQ(again.count(log::Level::warning) + again.count(log::Level::error), 0u);
}

}  // namespace
}  // namespace dh
