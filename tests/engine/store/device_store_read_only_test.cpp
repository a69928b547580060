// A store file the player may read but not write: the game still starts, and says at once that
// nothing will be kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/store/device_store.hpp"
#include "store_test_support.hpp"

namespace dh {
namespace {

TEST(DeviceStoreReadOnly, AReadOnlyFileWarnsOnceAtOpenAndKeepsItsValues) {
  test::TempDir dir;
  const auto file = dir / "store.db";
  {
    auto store = DeviceStore::open(file);
    store->setInt("coins", 7);
    store->commit();
  }
  namespace fs = std::filesystem;
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (access(file.c_str(), W_OK) == 0) GTEST_SKIP() << "file permissions do not bind this user (root)";
  log::Capture capture;
  auto store = DeviceStore::open(file);
  EXPECT_EQ(store->getInt("coins"), 7);
  EXPECT_TRUE(capture.contains(log::Level::warning, "is read-only; progress will not be saved"));
  store->setInt("coins", 8);
  store->commit();
  store->setInt("coins", 9);
  store->commit();
  EXPECT_EQ(capture.count(log::Level::warning) + capture.count(log::Level::error), 2u)
      << "one warning at open, one error at the first failed commit, no more";
}

}  // namespace
}  // namespace dh
