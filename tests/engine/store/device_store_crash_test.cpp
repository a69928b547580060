// A writer killed at a random moment leaves exactly its last committed frame in the file: none of
// the frames whose commit returned is lost, though none of them was synced to the disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/store/device_store.hpp"
#include "engine/store/store_snapshot.hpp"
#include "store_test_support.hpp"

namespace dh {
namespace {

constexpr int keysPerFrame = 50;

std::string frameKey(int i) {
  return "Fish" + std::to_string(i);
}

// Writes frame after frame until it is killed; tells the parent after the first commit, and keeps
// in `committed` the last frame whose commit returned.
[[noreturn]] void writeFramesForever(const std::filesystem::path& file, int readyPipe,
                                     std::atomic<std::int32_t>& committed) {
  try {
    auto store = DeviceStore::open(file);
    // Never synced while it runs: what survives the kill is what the commits alone wrote.
    store->setSyncInterval(1.0e9);
    for (std::int32_t frame = 1;; ++frame) {
      for (int i = 0; i < keysPerFrame; ++i) store->setInt(frameKey(i), frame);
      store->setFloat("Time", static_cast<float>(frame));
      store->setString("Label", "frame " + std::to_string(frame));
      // Keys that come and go make deletes part of the frame too.
      if (frame % 2 == 0)
        store->setInt("Even", frame);
      else
        store->deleteKey("Even");
      store->setInt("frame", frame);
      store->commit();
      committed.store(frame, std::memory_order_release);
      if (frame == 1) {
        const char ready = 'r';
        if (write(readyPipe, &ready, 1) != 1) _exit(3);
      }
    }
  } catch (...) {
    _exit(2);
  }
}

// Forks a child that runs `body` with the write end of a pipe, and waits until the child writes a
// byte into it; returns the child's process id, or -1 (the child is then gone or never ready).
pid_t startChild(const std::function<void(int)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(4);
  }
  close(fds[1]);
  char ready = 0;
  const bool started = child > 0 && read(fds[0], &ready, 1) == 1;
  close(fds[0]);
  return started ? child : -1;
}

TEST(DeviceStoreCrash, AKilledWriterLeavesItsLastCommittedFrameWhole) {
  test::TempDir dir;
  const auto file = dir / "store.db";
  std::mt19937 random(std::random_device{}());
  int highestFrame = 0;
  // Shared with the writer across the fork.
  void* shared = mmap(nullptr, sizeof(std::atomic<std::int32_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* committed = new (shared) std::atomic<std::int32_t>(0);
  for (int round = 0; round < 8; ++round) {
    committed->store(0);
    const pid_t child = startChild([&](int ready) { writeFramesForever(file, ready, *committed); });
    ASSERT_GT(child, 0) << "the writer failed before its first commit";
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 80'000)(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

    auto store = DeviceStore::open(file);
    const std::int32_t frame = store->getInt("frame", -1);
    ASSERT_GE(frame, 1) << "round " << round;
    // The last returned commit, or the one in flight whose commit record was complete.
    const std::int32_t returned = committed->load(std::memory_order_acquire);
    EXPECT_TRUE(frame == returned || frame == returned + 1)
        << "round " << round << ": the file holds frame " << frame << ", the writer had committed " << returned;
    for (int i = 0; i < keysPerFrame; ++i) {
      ASSERT_EQ(store->getInt(frameKey(i), -1), frame) << frameKey(i);
    }
    EXPECT_EQ(store->getFloat("Time"), static_cast<float>(frame));
    EXPECT_EQ(store->getString("Label"), "frame " + std::to_string(frame));
    EXPECT_EQ(store->hasKey("Even"), frame % 2 == 0);
    if (frame % 2 == 0) {
      EXPECT_EQ(store->getInt("Even"), frame);
    }
    highestFrame = std::max(highestFrame, frame);
    // The next round starts over on the same file, from what this one left.
  }
  // Writers ran for a while before each kill, so the kills landed amid many commits.
  EXPECT_GT(highestFrame, 1);
  munmap(shared, sizeof(std::atomic<std::int32_t>));
}

// Makes new stores one after another (store-0.db, store-1.db, ...), each with one saved value,
// until it is killed; tells the parent once it has begun.
[[noreturn]] void makeStoresForever(const std::filesystem::path& folder, int readyPipe) {
  try {
    const char ready = 'r';
    if (write(readyPipe, &ready, 1) != 1) _exit(3);
    for (int n = 0;; ++n) {
      auto store = DeviceStore::open(folder / ("store-" + std::to_string(n) + ".db"));
      store->setInt("made", n);
      store->commit();
    }
  } catch (...) {
    _exit(2);
  }
}

// A kill while a store is being made leaves no store or a whole one under its name: every file
// there reads as a store (an empty one at worst), opens without a complaint, and what the killed
// process left half made is cleared by the next open.
TEST(DeviceStoreCrash, AKillWhileTheStoreIsMadeLeavesNoneOrAWholeOne) {
  test::TempDir dir;
  int stores = 0;
  for (const int microseconds : {500, 2'000, 5'000, 10'000, 20'000, 40'000, 80'000, 150'000, 250'000, 400'000}) {
    const auto folder = dir / std::to_string(microseconds);
    std::filesystem::create_directory(folder);
    const pid_t child = startChild([&](int ready) { makeStoresForever(folder, ready); });
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the maker stopped by itself: " << WEXITSTATUS(status);

    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (!name.ends_with(".db")) continue;
      ++stores;
      std::vector<StoreRow> rows;
      EXPECT_NO_THROW(rows = readStoreSnapshot(e.path())) << name << " after a kill at " << microseconds << " us";
      log::Capture capture;
      auto store = DeviceStore::open(e.path());
      EXPECT_EQ(capture.count(log::Level::warning) + capture.count(log::Level::error), 0u)
          << name << ": " << (capture.lines().empty() ? "" : capture.lines().front().text);
      EXPECT_LE(store->size(), 1u);
    }
    // The next open of the store clears what the killed maker left half made under its making name.
    std::vector<std::filesystem::path> halfMade;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (const std::string name = e.path().filename().string(); name.find(".new-") != std::string::npos)
        halfMade.push_back(folder / name.substr(0, name.find(".new-")));
    for (const auto& file : halfMade) (void)DeviceStore::open(file);
    for (const auto& e : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
  }
  EXPECT_GE(stores, 5) << "the kills fell before any store was made";
}

}  // namespace
}  // namespace dh
