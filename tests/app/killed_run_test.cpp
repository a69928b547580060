// A headless run killed with SIGKILL keeps what its last committed frame held: the boat that
// caught fish by the school at the start has them in its hold, its cargo list and its on-board
// wallet, all of one frame, and a new run starts from there. The store does not wait for the disk
// at each commit; what another program read in the file before the kill is still there after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/process.hpp"

namespace {

namespace fs = std::filesystem;
using dh::test::runDeephaul;

struct Saved {
  float cargo = -1.0f;
  int fish = 0;
  float fishValue = 0.0f;
  float onBoardMoney = -1.0f;
  float bank = -1.0f;  // the bank's content, which fills as the game runs
};

// The number written right after `key` in `text` from `from` on, or -1.
float numberAfter(const std::string& text, const std::string& key, std::size_t from = 0) {
  const std::size_t at = text.find(key, from);
  if (at == std::string::npos) return -1.0f;
  std::size_t p = at + key.size();
  while (p < text.size() && text[p] == ' ') ++p;
  return std::stof(text.substr(p, 32));
}

// What `tools save` lists for the hold, the cargo list and the on-board wallet's money.
Saved readSave(const std::string& dataDir) {
  const auto r = runDeephaul({"--data-dir", dataDir, "tools", "save"});
  EXPECT_EQ(r.status, 0) << r.err;
  Saved s;
  s.cargo = numberAfter(r.out, "\nboatCurrentCargo");
  s.bank = numberAfter(r.out, "\nbank.reward");
  const std::string cost = "\"cost\":[{\"type\":0,\"value\":";
  for (std::size_t at = r.out.find(cost); at != std::string::npos; at = r.out.find(cost, at + 1)) {
    ++s.fish;
    s.fishValue += numberAfter(r.out, cost, at);
  }
  const std::size_t wallet = r.out.find("\nonBoatCurrency");
  if (wallet != std::string::npos) {
    const std::size_t money = r.out.find("\"name\":\"Money\"", wallet);
    if (money != std::string::npos) s.onBoardMoney = numberAfter(r.out, "\"value\":", money);
  }
  return s;
}

TEST(KilledRun, RestartsWithTheStateOfItsLastCommittedFrame) {
  std::string pattern = (fs::temp_directory_path() / "deephaul-kill-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::string exe = DEEPHAUL_EXE, dataFlag = "--data-dir", data = dir.string(), sim = "sim",
              framesFlag = "--frames", frames = "100000000", content = "--content",
              contentDir = DEEPHAUL_CONTENT_DIR;
  char* argv[] = {exe.data(),    dataFlag.data(), data.data(),       sim.data(), framesFlag.data(),
                  frames.data(), content.data(),  contentDir.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
  // The boat starts by the first school and fills its hold without being steered: the kill waits
  // for the first fish committed to the hold (the game's event, under any load), then a moment more.
  // What the run had committed then, as another program reads it, is the "before".
  Saved before;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (before.cargo <= 0.0f && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (fs::exists(dir / "store.db")) before = readSave(data);
  }
  ASSERT_GT(before.cargo, 0.0f) << "no fish reached the hold";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";

  const Saved killed = readSave(data);
  ASSERT_GT(killed.cargo, 0.0f) << "nothing of the run was committed";
  EXPECT_EQ(static_cast<float>(killed.fish), killed.cargo) << "the cargo list and the hold of one frame";
  EXPECT_EQ(killed.onBoardMoney, killed.fishValue) << "the on-board wallet of the same frame";
  // Nothing that was committed is lost: the hold and the bank only grow while the boat lies still.
  EXPECT_GE(killed.cargo, before.cargo);
  EXPECT_GE(killed.bank, before.bank);
  EXPECT_GT(killed.bank, 0.0f) << "the bank's content was never saved";

  const auto again = runDeephaul({"--data-dir", data, "sim", "--frames", "5", "--content", contentDir});
  EXPECT_EQ(again.status, 0) << again.err;
  const Saved restarted = readSave(data);
  EXPECT_EQ(restarted.cargo, killed.cargo) << "the new run starts from the killed run's hold";
  EXPECT_EQ(restarted.onBoardMoney, killed.onBoardMoney);
  fs::remove_all(dir);
}

// A new game killed in its first moments, while its store may be being made: the save still reads
// (as no store, an empty one or a whole one), and the next start plays without an error.
TEST(KilledRun, KilledWhileItsStoreIsMadeTheNextStartPlays) {
  std::string pattern = (fs::temp_directory_path() / "deephaul-kill-new-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  for (const int milliseconds : {20, 60, 120, 250, 500}) {
    const fs::path data = dir / std::to_string(milliseconds);
    const pid_t pid = dh::test::startDeephaul({"--data-dir", data.string(), "sim", "--frames", "100000"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const auto listed = runDeephaul({"--data-dir", data.string(), "tools", "save"});
    EXPECT_EQ(listed.status, 0) << milliseconds << " ms: " << listed.err;
    const auto next = runDeephaul({"--data-dir", data.string(), "sim", "--frames", "30"});
    EXPECT_EQ(next.status, 0) << milliseconds << " ms: " << next.err;
    EXPECT_EQ(next.err.find("[error]"), std::string::npos) << milliseconds << " ms: " << next.err;
    EXPECT_TRUE(fs::exists(data / "store.db")) << "the next start made no store";
  }
  fs::remove_all(dir);
}

}  // namespace
