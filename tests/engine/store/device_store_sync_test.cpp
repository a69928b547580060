// When the store syncs: a frame's commit reaches the file (a kill keeps it) without waiting for the
// disk; the log is synced once the interval has passed, also in a frame that changed nothing, on
// sync() and on close. The syncs are counted by a VFS that wraps SQLite's own and counts every
// sync of the store's file and of its log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/store/device_store.hpp"
#include "store_test_support.hpp"

namespace dh {
namespace {

struct SyncCounts {
  int log = 0;   // syncs of the "-wal" file
  int file = 0;  // syncs of the database file itself
  [[nodiscard]] int total() const { return log + file; }
};

SyncCounts counts;
sqlite3_vfs* realVfs = nullptr;

struct CountingFile {
  sqlite3_file base;
  sqlite3_file* real;
  bool isLog;
};

sqlite3_file* realOf(sqlite3_file* f) {
  return reinterpret_cast<CountingFile*>(f)->real;
}

int countingClose(sqlite3_file* f) {
  return realOf(f)->pMethods->xClose(realOf(f));
}
int countingRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
  return realOf(f)->pMethods->xRead(realOf(f), out, n, at);
}
int countingWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  return realOf(f)->pMethods->xWrite(realOf(f), in, n, at);
}
int countingTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int countingSync(sqlite3_file* f, int flags) {
  ++(reinterpret_cast<CountingFile*>(f)->isLog ? counts.log : counts.file);
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int countingFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int countingLock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xLock(realOf(f), level);
}
int countingUnlock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int countingCheckReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int countingFileControl(sqlite3_file* f, int op, void* arg) {
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int countingSectorSize(sqlite3_file* f) {
  return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int countingDeviceCharacteristics(sqlite3_file* f) {
  return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int countingShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int countingShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void countingShmBarrier(sqlite3_file* f) {
  realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int countingShmUnmap(sqlite3_file* f, int deleteFlag) {
  return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int countingFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return realOf(f)->pMethods->xFetch(realOf(f), at, n, out);
}
int countingUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return realOf(f)->pMethods->xUnfetch(realOf(f), at, p);
}

const sqlite3_io_methods countingMethods = {
    3,
    countingClose,
    countingRead,
    countingWrite,
    countingTruncate,
    countingSync,
    countingFileSize,
    countingLock,
    countingUnlock,
    countingCheckReservedLock,
    countingFileControl,
    countingSectorSize,
    countingDeviceCharacteristics,
    countingShmMap,
    countingShmLock,
    countingShmBarrier,
    countingShmUnmap,
    countingFetch,
    countingUnfetch,
};

constexpr int realOffset = static_cast<int>((sizeof(CountingFile) + 15) / 16 * 16);

int countingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<CountingFile*>(f);
  file->base.pMethods = nullptr;
  file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + realOffset);
  file->isLog = (flags & SQLITE_OPEN_WAL) != 0;
  const int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
  if (file->real->pMethods != nullptr) file->base.pMethods = &countingMethods;
  return rc;
}

// Makes the counting VFS SQLite's default for one test; the real one is the default again after.
class DeviceStoreSync : public ::testing::Test {
 protected:
  void SetUp() override {
    realVfs = sqlite3_vfs_find(nullptr);
    ASSERT_NE(realVfs, nullptr);
    ASSERT_GE(realVfs->iVersion, 1);
    std::memcpy(&vfs_, realVfs, sizeof vfs_);
    vfs_.zName = "deephaul-counting";
    vfs_.szOsFile = realOffset + realVfs->szOsFile;
    vfs_.xOpen = countingOpen;
    ASSERT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
    store_ = DeviceStore::open(file_);
    store_->setSyncInterval(2.0, [this] { return now_; });
    counts = {};
  }
  void TearDown() override {
    store_.reset();
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(realVfs, 1);
  }

  // One frame of the game at `t` seconds: writes `value` (or nothing) and ends the frame.
  void frameAt(double t, std::optional<int> value) {
    now_ = t;
    if (value) store_->setInt("level", *value);
    store_->endFrame();
  }

  test::TempDir dir_;
  std::filesystem::path file_ = dir_ / "store.db";
  sqlite3_vfs vfs_{};
  double now_ = 0.0;
  std::unique_ptr<DeviceStore> store_;
};

TEST_F(DeviceStoreSync, FramesWithinTheIntervalCommitWithoutSyncing) {
  for (int frame = 1; frame <= 4; ++frame) frameAt(frame * 0.49, frame);
  EXPECT_EQ(counts.total(), 0) << "a frame's commit waited for the disk";
  EXPECT_TRUE(store_->unsynced());
  EXPECT_FALSE(store_->dirty());
  // Committed all the same: another connection (as after a kill) reads the last frame.
  test::RawDb raw(file_);
  EXPECT_EQ(raw.value("level"), "4");
}

TEST_F(DeviceStoreSync, TheFirstCommitOnceTheIntervalHasPassedSyncsTheLog) {
  frameAt(1.0, 1);
  EXPECT_EQ(counts.total(), 0);
  frameAt(2.0, 2);  // exactly the interval after the open
  EXPECT_GE(counts.log, 1) << "the commit was not synced";
  EXPECT_FALSE(store_->unsynced()) << "the synced commit covers the unsynced one before it";
  const SyncCounts afterSync = counts;
  frameAt(3.9, 3);  // the interval counts again from the sync
  EXPECT_EQ(counts.total(), afterSync.total());
  EXPECT_TRUE(store_->unsynced());
  frameAt(4.0, 4);
  EXPECT_GT(counts.log, afterSync.log);
}

TEST_F(DeviceStoreSync, AFrameThatChangesNothingSyncsWhatEarlierFramesLeftUnsynced) {
  frameAt(0.5, 7);
  frameAt(1.5, std::nullopt);
  EXPECT_EQ(counts.total(), 0) << "synced before it was due";
  frameAt(2.5, std::nullopt);
  EXPECT_GE(counts.log, 1) << "the log was never synced";
  EXPECT_GE(counts.file, 1);
  EXPECT_FALSE(store_->unsynced());
  // The sync folded the log into the file: the file alone, without its log, holds the value.
  const auto copy = dir_ / "copy.db";
  std::filesystem::copy_file(file_, copy);
  test::RawDb raw(copy);
  EXPECT_EQ(raw.value("level"), "7");

  // Nothing left unsynced: later idle frames touch nothing.
  const SyncCounts synced = counts;
  frameAt(10.0, std::nullopt);
  frameAt(20.0, std::nullopt);
  EXPECT_EQ(counts.total(), synced.total());
}

TEST_F(DeviceStoreSync, SyncAndCloseSyncOnlyWhatNeedsIt) {
  struct Case {
    const char* what;
    bool committedBefore;  // an unsynced commit before
    bool pending;          // a change not yet committed
    bool close;            // close the store instead of sync()
    bool expectSync;
  };
  const Case cases[] = {
      {"pending changes", false, true, false, true},
      {"an unsynced commit", true, false, false, true},
      {"both", true, true, false, true},
      {"nothing", false, false, false, false},
      {"closing with pending changes", false, true, true, true},
      {"closing after an unsynced commit", true, false, true, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!store_) {
      store_ = DeviceStore::open(file_);
      store_->setSyncInterval(2.0, [this] { return now_; });
    }
    // Start from a synced store: nothing pending, nothing unsynced.
    store_->sync();
    ++round;
    if (c.committedBefore) frameAt(now_ + 0.1, round * 10);
    if (c.pending) store_->setInt("pending", round);
    ASSERT_EQ(store_->unsynced(), c.committedBefore);
    // (The first commit after a sync may sync the log's new header: SQLite's own step.)
    counts = {};
    if (c.close) {
      store_.reset();
    } else {
      store_->sync();
      EXPECT_FALSE(store_->dirty());
      EXPECT_FALSE(store_->unsynced());
    }
    if (c.expectSync)
      EXPECT_GE(counts.total(), 1);
    else
      EXPECT_EQ(counts.total(), 0);
    if (c.pending) {
      test::RawDb raw(file_);
      EXPECT_EQ(raw.value("pending"), std::to_string(round));
    }
  }
}

}  // namespace
}  // namespace dh
