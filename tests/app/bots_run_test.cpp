// Runs of the real binary with bots bought and sailing: the same seed gives the same run on any
// number of workers, and a run killed while a delivery boat carries fish restarts with them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/process.hpp"
#include "engine/store/device_store.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using dh::test::ProcessResult;
using dh::test::runDeephaul;

// The saved level of a stat: the prefix of the level variables and the stat's number in hex.
std::string levelKey(int stat) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", stat);
  return std::string("GV_5c0e7b2a41d94f6b9e3a8c7d6f5e40") + hex;
}
constexpr int catcherBotCount = 12;
constexpr int deliveryBotCount = 14;
// The delivery boats' saved list (written by the delivery system, named by no content).
constexpr const char* savedBotsKey = "GV_b0751a7e5d2c4e8f9a6b3c1d0e2f4a51";

struct BotsRun : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("deephaul_bots_run_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A new game whose player already bought these bots.
  fs::path withBots(const std::string& name, int catchers, int deliveries) {
    const fs::path data = dir / name;
    {
      auto store = dh::DeviceStore::open(dh::defaultStoreFile(data));
      store->setString(levelKey(catcherBotCount), std::to_string(catchers));
      store->setString(levelKey(deliveryBotCount), std::to_string(deliveries));
      store->commit();
    }
    return data;
  }
};

json readJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

json listing(const fs::path& data) {
  const ProcessResult listed = runDeephaul({"--data-dir", data.string(), "tools", "save", "--json"});
  EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
  return listed.status == 0 ? json::parse(listed.out) : json::object();
}

// A saved value by its key, its text parsed; null when not saved.
json savedByKey(const json& saved, const std::string& key) {
  for (const json& v : saved["values"])
    if (v["key"] == key) return v["value"].is_string() ? json::parse(v["value"].get<std::string>(), nullptr, false) : v["value"];
  return nullptr;
}

json savedByName(const json& saved, const std::string& name) {
  for (const json& v : saved["values"])
    if (v["name"].is_string() && v["name"] == name)
      return v["value"].is_string() ? json::parse(v["value"].get<std::string>(), nullptr, false) : v["value"];
  return nullptr;
}

double walletMoney(const json& wallet) {
  if (!wallet.is_object()) return 0.0;
  const json& keys = wallet["dictionary"]["keyData"];
  const json& values = wallet["dictionary"]["valueData"];
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == 0) return values[i]["value"].get<double>();
  return 0.0;
}

double fishMoney(const json& fish) {
  double money = 0.0;
  for (const json& c : fish["cost"])
    if (c["type"] == 0) money += c["value"].get<double>();
  return money;
}

// What a save holds of the fish: the main wallet, the on-board wallet, the cargo list's value and
// the money of the fish on the delivery boats.
struct FishMoney {
  double main = 0.0, onBoard = 0.0, cargoList = 0.0, onBots = 0.0;
  int botsWithFish = 0;
  std::size_t bots = 0;
};

FishMoney fishMoneyOf(const json& saved) {
  FishMoney m;
  m.main = walletMoney(savedByName(saved, "currency"));
  m.onBoard = walletMoney(savedByName(saved, "onBoatCurrency"));
  const json cargo = savedByName(saved, "catchedFish");
  if (cargo.is_object())
    for (const json& f : cargo["list"]) m.cargoList += fishMoney(f);
  const json bots = savedByKey(saved, savedBotsKey);
  if (bots.is_object()) {
    m.bots = bots["list"].size();
    for (const json& b : bots["list"]) {
      if (!b["cargo"].empty()) ++m.botsWithFish;
      for (const json& f : b["cargo"]) m.onBots += fishMoney(f);
    }
  }
  return m;
}

TEST_F(BotsRun, TheGameStartsWithTheBotsWritten) {
  const fs::path data = withBots("data", 3, 2);
  const json saved = listing(data);
  EXPECT_EQ(savedByName(saved, "level.catcherBotCount"), 3) << saved.dump();
  EXPECT_EQ(savedByName(saved, "level.deliveryBotCount"), 2) << saved.dump();
}

// The catchers' targets, the delivery boats' readiness rolls and the crowd's course all come from
// the game's seeded streams on the main thread: one fish worker or one per core end alike.
TEST_F(BotsRun, SameSeedSameRunOnAnyNumberOfWorkersWithBotsSailing) {
  std::vector<json> reports, saves;
  for (const char* workers : {"1", "0"}) {
    const fs::path data = withBots(std::string("data") + workers, 3, 2);
    const fs::path report = dir / (std::string("r") + workers + ".json");
    const ProcessResult run =
        runDeephaul({"--data-dir", data.string(), "sim", "--playtest", "--seconds", "60", "--seed", "2", "--workers",
                     workers, "--start-time", "1700000000", "--report", report.string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    json r = readJson(report);
    EXPECT_GT(r["botCatches"].get<int>(), 0) << "the catchers never fished";
    EXPECT_GT(r["botDeliveries"].get<int>(), 0) << "no delivery boat sold";
    for (const char* measured : {"wallSeconds", "framesPerSecondOfWall", "microsecondsPerFrame", "peakMemoryMB",
                                 "cpuSeconds", "botCpuSeconds"})
      r.erase(measured);
    reports.push_back(r);
    json s = listing(data);
    s.erase("file");
    saves.push_back(s);
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(saves[0], saves[1]) << "the saved progress differs";
}

// Killed at a moment after a delivery boat took fish over from the player's hold: the fish are in
// the hold (cargo list and on-board wallet of one frame) or on a boat, and the next start brings
// the boats back with them: what is on board, on the boats and in the wallet is what was saved.
TEST_F(BotsRun, KilledWhileADeliveryBoatCarriesFishTheRestartKeepsThem) {
  std::mt19937 random(20261226);
  // A boat carries fish for a fraction of a second of a headless run's wall time (it runs many times
  // faster than real time), so the kill follows the sighting closely, and the rounds go on (up to a
  // bound) until one kill has fallen while a boat carried fish.
  std::uniform_int_distribution<int> after(0, 40);
  int killedCarrying = 0;
  for (int round = 0; round < 3 || (killedCarrying == 0 && round < 8); ++round) {
    const fs::path data = withBots("data" + std::to_string(round), 0, 2);
    const pid_t pid = dh::test::startDeephaul(
        {"--data-dir", data.string(), "sim", "--playtest", "--seconds", "600", "--seed", std::to_string(round % 3 + 1)});
    ASSERT_GT(pid, 0);
    // Watch the store until a boat holds fish (the game's event, not a guess at its speed).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < giveUp && fishMoneyOf(listing(data)).botsWithFish == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(after(random)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the run ended before a boat took fish";

    const json killedSave = listing(data);
    for (const json& v : killedSave["values"])
      EXPECT_TRUE(v["readable"].get<bool>()) << "round " << round << ": " << v.dump();
    const FishMoney killed = fishMoneyOf(killedSave);
    EXPECT_EQ(killed.bots, 2u) << "round " << round;
    EXPECT_NEAR(killed.onBoard, killed.cargoList, 1e-3) << "round " << round << ": the on-board wallet is the hold's";
    if (killed.botsWithFish > 0) ++killedCarrying;

    // One frame of the next start: a boat alongside may take fish over, one at a base may sell, the
    // boat may sell at the base; none of that loses money (the time away may bring some in).
    const ProcessResult again = runDeephaul({"--data-dir", data.string(), "sim", "--frames", "1"});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(again.err.find("[error]"), std::string::npos) << again.err;
    const FishMoney restarted = fishMoneyOf(listing(data));
    EXPECT_EQ(restarted.bots, 2u) << "round " << round;
    EXPECT_NEAR(restarted.onBoard, restarted.cargoList, 1e-3) << "round " << round;
    EXPECT_GE(restarted.onBoard + restarted.onBots + restarted.main + 1e-2, killed.onBoard + killed.onBots + killed.main)
        << "round " << round << ": on board " << killed.onBoard << " -> " << restarted.onBoard << ", on the boats "
        << killed.onBots << " -> " << restarted.onBots << ", wallet " << killed.main << " -> " << restarted.main;
  }
  EXPECT_GT(killedCarrying, 0) << "no kill fell while a boat carried fish";
}

}  // namespace
