// A store file the player may read but not write: the game still starts, and says at once that
// nothing will be kept. Permissions do not bind root, so under root the checks run in a child that
// has given up root for the unprivileged user "nobody".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/store/device_store.hpp"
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

}  // namespace
}  // namespace dh
