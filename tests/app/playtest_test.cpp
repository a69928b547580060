// The playtest bot through the real binary: what it reports, and the saved progress surviving a
// SIGKILL at any moment of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/process.hpp"
#include "engine/render/image.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using dh::test::ProcessResult;
using dh::test::runDeephaul;

struct Playtest : ::testing::Test {
  fs::path dir =
      fs::temp_directory_path() / ("deephaul_playtest_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  [[nodiscard]] std::string data() const { return (dir / "data").string(); }
};

json readJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

TEST_F(Playtest, ReportsTheFirstCatchAndSaleAndDrawsTheChart) {
  const fs::path report = dir / "r.json", chart = dir / "c.png";
  const ProcessResult run =
      runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "90", "--seed", "3", "--report",
                   report.string(), "--chart", chart.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const json r = readJson(report);
  for (const char* key :
       {"seconds", "firstCatch", "firstSale", "firstPurchase", "catches", "sales", "purchases", "deaths",
        "bankCollects", "levelUps", "boatLevel", "wallet", "timeline", "wallSeconds"})
    EXPECT_TRUE(r.contains(key)) << key;
  EXPECT_NEAR(r["seconds"].get<double>(), 90.0, 0.1);
  ASSERT_TRUE(r["firstCatch"].is_number()) << r.dump();
  ASSERT_TRUE(r["firstSale"].is_number()) << r.dump();
  EXPECT_LT(r["firstCatch"].get<double>(), r["firstSale"].get<double>());
  EXPECT_GT(r["catches"].get<int>(), r["sales"].get<int>()) << "a sale follows one or more catches";
  EXPECT_GE(r["sales"].get<int>(), 2);
  // The money of the sales is in the main wallet (nothing was bought: the content has no shop yet, or
  // the purchases say where it went).
  double sold = 0.0;
  int sales = 0, catches = 0;
  for (const json& e : r["timeline"]) {
    if (e["event"] == "sale") {
      ++sales;
      const std::string d = e["detail"];
      sold += std::stod(d.substr(d.find(" for ") + 5));
    }
    if (e["event"] == "catch") ++catches;
  }
  EXPECT_EQ(sales, r["sales"].get<int>());
  if (r["purchases"].get<int>() == 0) {
    EXPECT_DOUBLE_EQ(r["wallet"]["Money"].get<double>(), sold);
  }
  const dh::render::Image image = dh::render::readPng(chart);
  EXPECT_EQ(image.width, 1000);
  // The money line (gold) is drawn somewhere in the plot.
  int gold = 0;
  for (int y = 40; y < 470; ++y)
    for (int x = 70; x < 940; ++x) {
      const auto c = image.at(x, y);
      if (c.r > 200 && c.g > 150 && c.b < 120) ++gold;
    }
  EXPECT_GT(gold, 100);
}

// The bot weighs a fish's money and experience against the sail and the catch: from the start the
// Glassfry shoals 200 units north (16 money for one unit of the hold) beat the lagoon's Sprats beside
// the base (2 money a unit), so the first sale pays far more a unit than any zone-1 fish can (at
// most 5.5 a unit, the Bream).
TEST_F(Playtest, TheBotTakesTheFishWorthMostForItsTimeNotTheNearest) {
  const fs::path report = dir / "r.json";
  const ProcessResult run = runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "40",
                                         "--seed", "1", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const json r = readJson(report);
  // The lagoon's nearest fish, the Sprat, pays 2 a unit; a bot that only took the nearest fish
  // would sell nothing better in its first trips.
  double best = 0.0;
  int sales = 0;
  for (const json& e : r["timeline"]) {
    if (e["event"] != "sale") continue;
    int units = 0, money = 0;
    ASSERT_EQ(std::sscanf(e["detail"].get<std::string>().c_str(), "%d cargo for %d money", &units, &money), 2)
        << e["detail"];
    ASSERT_GT(units, 0);
    best = std::max(best, static_cast<double>(money) / units);
    ++sales;
  }
  ASSERT_GT(sales, 0) << r.dump();
  EXPECT_GT(best, 2.5) << r.dump();
}

// At the shop the bot buys the cheapest step first (health counted at four times its price): within
// one visit the prices it pays never fall, where "the least raised stat first" bought a 150-money
// radius step before the 28-money power step beside it.
TEST_F(Playtest, TheBotBuysTheCheapestStepsFirst) {
  const fs::path report = dir / "r.json";
  const ProcessResult run = runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "150",
                                         "--seed", "2", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const json r = readJson(report);
  int visitsWithSeveral = 0, inVisit = 0;
  double last = -1.0;
  for (const json& e : r["timeline"]) {
    const std::string d = e["detail"];
    if (e["event"] == "shop") {
      if (inVisit > 1) ++visitsWithSeveral;
      inVisit = 0;
      last = -1.0;
      continue;
    }
    if (e["event"] != "purchase") continue;
    const double price = std::stod(d.substr(d.find(" for ") + 5));
    const double weighed = d.rfind("health", 0) == 0 ? price * 4.0 : price;
    EXPECT_GE(weighed, last) << d << " at " << e["t"] << " after a dearer step in the same visit";
    last = weighed;
    ++inVisit;
  }
  EXPECT_GE(visitsWithSeveral, 2) << "visits with more than one purchase to compare: " << r["timeline"].dump();
}

TEST_F(Playtest, TheBotOpensTheStartWallAndTheReefGateAndSailsThrough) {
  const fs::path report = dir / "r.json";
  // Level 2 comes after 1.5 to 2.5 minutes, by the seed's fish; the bot then sails through at once.
  const ProcessResult run = runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "240",
                                         "--seed", "3", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const json r = readJson(report);
  std::map<std::string, double> opened;
  for (const json& g : r["gatesOpened"]) opened[g["name"].get<std::string>()] = g["seconds"].get<double>();
  ASSERT_TRUE(opened.contains("StartWall")) << r["gatesOpened"].dump();
  ASSERT_TRUE(opened.contains("Reef gate")) << r["gatesOpened"].dump();
  // The wall opens with the first full hold, the gate with level 2 (the boat's level-up before it).
  EXPECT_LT(opened["StartWall"], opened["Reef gate"]);
  double levelTwo = -1.0;
  for (const json& e : r["timeline"])
    if (e["event"] == "levelUp" && e["detail"] == "boat level 2") levelTwo = e["t"].get<double>();
  ASSERT_GT(levelTwo, 0.0);
  EXPECT_NEAR(opened["Reef gate"], levelTwo + 1.0, 0.2) << "the camera reaches the gate 1 s after the level-up";
  EXPECT_GE(r["zonesReached"].get<int>(), 2) << "through the Reef gate into the Reef Flats";
  EXPECT_EQ(r["levelAt"]["4"].get<int>(), r["boatLevel"].get<int>());
}

// The bot takes a reward every 4 minutes, not every offer, so the pause after a reward runs out and
// a sale meets an interstitial.
TEST_F(Playtest, WithTheLocalAdServiceTheBotTakesChestsAndBoostsAndMeetsAnInterstitial) {
  const fs::path report = dir / "r.json";
  const ProcessResult run = runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "420", "--seed",
                                         "3", "--ads", "local", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const json r = readJson(report);
  EXPECT_GE(r["chests"].get<int>(), 1) << "the first at 40 s: " << r.dump();
  EXPECT_GE(r["boosts"].get<int>(), 1) << "the boost button shows past 3 minutes";
  EXPECT_GE(r["interstitials"].get<int>(), 1) << "a sale past 5 minutes, a pause after the last reward";
  // An interstitial comes past 5 minutes of play and a full pause after the last reward.
  double firstChest = -1.0, lastReward = -1000.0;
  int interstitials = 0;
  for (const json& e : r["timeline"]) {
    const double t = e["t"].get<double>();
    if (e["event"] == "chest" && firstChest < 0.0) firstChest = t;
    if (e["event"] == "chest" || e["event"] == "boost") {
      EXPECT_GE(t - lastReward, 239.0) << "one reward every 4 minutes at most";
      lastReward = t;
    }
    if (e["event"] == "interstitial") {
      ++interstitials;
      EXPECT_GT(t, 300.0) << "profile 1: none before 5 minutes of play";
      EXPECT_GE(t - lastReward, 89.0) << "the pause after a reward";
    }
  }
  EXPECT_EQ(interstitials, r["interstitials"].get<int>());
  EXPECT_GT(firstChest, 40.0);
  EXPECT_LT(firstChest, 60.0);
}

// The bot presses Accept on the consent notice of a first start, so the run's analytics are written
// and `tools analytics` lists what it raised: the funnel from the consent on and the play minutes.
TEST_F(Playtest, TheBotAcceptsTheConsentAndTheRunsAnalyticsAreWritten) {
  const fs::path report = dir / "r.json";
  const ProcessResult run = runDeephaul(
      {"--data-dir", data(), "sim", "--playtest", "--seconds", "130", "--seed", "1", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  double consentAt = -1.0;
  const json first = readJson(report);
  for (const json& e : first["timeline"])
    if (e["event"] == "consent") consentAt = e["t"].get<double>();
  EXPECT_GE(consentAt, 0.0) << "the bot pressed Accept";
  EXPECT_LT(consentAt, 5.0) << "at once, on the first screen";
  const ProcessResult tools = runDeephaul({"tools", "analytics", "--data-dir", data()});
  ASSERT_EQ(tools.status, 0) << tools.err;
  const std::size_t funnel = tools.out.find("onboarding funnel");
  ASSERT_NE(funnel, std::string::npos) << tools.out;
  EXPECT_NE(tools.out.find("AcceptGDPR", funnel), std::string::npos) << tools.out;
  EXPECT_NE(tools.out.find("last minute reported  2"), std::string::npos) << tools.out;
  EXPECT_NE(tools.out.find("ChestAppear"), std::string::npos) << "the gift chest at 40 s: " << tools.out;

  // A second run of the same installation asks nothing again.
  const ProcessResult again = runDeephaul(
      {"--data-dir", data(), "sim", "--playtest", "--seconds", "5", "--seed", "1", "--report", report.string()});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  const json second = readJson(report);
  for (const json& e : second["timeline"]) EXPECT_NE(e["event"], "consent");
}

TEST_F(Playtest, WithoutAdsTheBotTakesNoOffer) {
  const fs::path report = dir / "r.json";
  const ProcessResult run = runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "60", "--seed",
                                         "3", "--ads", "none", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const json r = readJson(report);
  EXPECT_EQ(r["chests"].get<int>(), 0);
  EXPECT_EQ(r["boosts"].get<int>(), 0);
  EXPECT_EQ(r["interstitials"].get<int>(), 0);
}

TEST_F(Playtest, RefusesOptionsThatDoNotGoTogether) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"sim", "--report", (dir / "r.json").string()}, "--report and --chart go with --playtest"},
      {{"sim", "--chart", (dir / "c.png").string(), "--seconds", "1"},
       "--report and --chart go with --playtest"},
      {{"sim", "--playtest", "--frames", "60"}, "not --frames"},
      {{"sim", "--playtest", "--seconds", "-1"}, "--seconds must be"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--data-dir", data()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = runDeephaul(args);
    EXPECT_EQ(run.status, 2) << c.args[1] << ": " << run.out << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(dir / "r.json"));
}

// The report and the chart come at the end of a long run: a place they cannot go is refused before
// the run starts, and one they cannot be written to at the end fails the run.
TEST_F(Playtest, ReportAndChartPathsAreCheckedBeforeTheRunAndTheirWritesAfterIt) {
  std::ofstream(dir / "plain") << "x";
  for (const char* option : {"--report", "--chart"}) {
    const fs::path blocked = dir / "plain" / "out";  // under a plain file: no one can write there
    const ProcessResult run = runDeephaul(
        {"--data-dir", data(), "sim", "--playtest", "--no-save", "--seconds", "600", option, blocked.string()});
    EXPECT_EQ(run.status, 2) << option << ": " << run.err;
    EXPECT_EQ(run.out, "") << option << ": the run started";
    EXPECT_NE(run.err.find(std::string("deephaul: ") + option + " " + blocked.string()), std::string::npos)
        << run.err;

    if (fs::exists("/dev/full")) {
      const ProcessResult full =
          runDeephaul({"sim", "--playtest", "--no-save", "--seconds", "1", option, "/dev/full"});
      EXPECT_NE(full.status, 0) << option << ": a write to a full disk counted as done";
      EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    }
  }
  // Both make the folders they need, alike.
  const fs::path report = dir / "reports" / "today" / "r.json";
  const fs::path chart = dir / "charts" / "today" / "c.png";
  const ProcessResult made = runDeephaul({"sim", "--playtest", "--no-save", "--seconds", "1", "--report",
                                          report.string(), "--chart", chart.string()});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(readJson(report).contains("seconds"));
  EXPECT_GT(dh::render::readPng(chart).width, 0);
}

TEST_F(Playtest, SameSeedSameRunOnAnyNumberOfWorkers) {
  std::vector<json> reports;
  for (const char* workers : {"1", "4"}) {
    const fs::path report = dir / (std::string("r") + workers + ".json");
    const ProcessResult run =
        runDeephaul({"--data-dir", data() + workers, "sim", "--playtest", "--seconds", "40", "--seed", "2",
                     "--workers", workers, "--start-time", "1700000000", "--report", report.string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    json r = readJson(report);
    r.erase("wallSeconds");
    r.erase("framesPerSecondOfWall");
    r.erase("microsecondsPerFrame");
    r.erase("peakMemoryMB");
    r.erase("cpuSeconds");
    r.erase("botCpuSeconds");
    reports.push_back(r);
  }
  EXPECT_EQ(reports[0], reports[1]);
}

// Back after two hours away the bank is full: the bot empties it with clicks (window, Collect, the
// window closed while the coins fly), the sanitized binary sees nothing wrong, and the wallet holds
// the collected money when the run ends.
TEST_F(Playtest, AFullBankIsCollectedWithClicksAndPaid) {
  const ProcessResult first = runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "2",
                                           "--seed", "1", "--start-time", "1798000000"});
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const fs::path report = dir / "r.json";
  const ProcessResult run =
      runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "40", "--seed", "1",
                   "--start-time", "1798007300", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
  const json r = readJson(report);
  ASSERT_GE(r["bankCollects"].get<int>(), 1) << r.dump();
  double collected = 0.0, start = 0.0, sold = 0.0, spent = 0.0;
  for (const json& e : r["timeline"]) {
    const std::string d = e["detail"];
    if (e["event"] == "start") start = std::stod(d.substr(d.find("money ") + 6));
    if (e["event"] == "bank") collected += std::stod(d.substr(d.find("collected ") + 10));
    if (e["event"] == "sale") sold += std::stod(d.substr(d.find(" for ") + 5));
    if (e["event"] == "purchase") spent += std::stod(d.substr(d.find(" for ") + 5));
  }
  EXPECT_GT(collected, 100.0) << "a full bank, not a few coins";
  EXPECT_NEAR(r["wallet"]["Money"].get<double>(), start + sold + collected - spent, 1.0) << r.dump();
}

// The Reef Flats mine earns nothing until its first income step: the bot sails there for the step
// that pays, buys it with the window's buttons, and comes back to collect once the store outweighs
// the detour. Every level the save holds was bought by a counted press and nothing else.
TEST_F(Playtest, TheBotUpgradesTheReefMineFromItsWindowAndComesBackToCollectIt) {
  const fs::path report = dir / "r.json";
  const ProcessResult run = runDeephaul({"--data-dir", data(), "sim", "--playtest", "--seconds", "480", "--seed", "5",
                                         "--start-time", "1798761600", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
  const json r = readJson(report);
  EXPECT_GE(r["mineUpgrades"].get<int>(), 1) << r.dump();
  ASSERT_GE(r["mineCollects"].get<int>(), 1) << r.dump();
  double collectedMoney = 0.0;
  for (const json& e : r["timeline"]) {
    const std::string d = e["detail"];
    if (e["event"] == "mineCollect" && d.find("MineGold2: ") == 0) collectedMoney += std::stod(d.substr(11));
  }
  EXPECT_GT(collectedMoney, 10.0) << "a store worth the detour, not a few coins";

  const ProcessResult saved = runDeephaul({"--data-dir", data(), "tools", "save", "--json"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const json save = json::parse(saved.out);
  int levels = 0;
  for (const json& v : save["values"]) {
    const std::string key = v["key"];
    if (key.rfind("Mine", 0) == 0 && (key.ends_with("incomeLevel") || key.ends_with("capacityLevel")))
      levels += std::stoi(v["value"].get<std::string>());
  }
  EXPECT_EQ(levels, r["mineUpgrades"].get<int>()) << saved.out;
}

// Starts a playtest with its output thrown away; returns its process id.
pid_t startPlaytest(const std::string& dataDir, int seed) {
  const pid_t pid =
      dh::test::startDeephaul({"--data-dir", dataDir, "sim", "--playtest", "--seconds", "60", "--seed", std::to_string(seed)});
  EXPECT_GT(pid, 0);
  return pid;
}

// The saved value of `name` as the save listing shows it, parsed; null when not saved.
json savedValue(const json& listing, const std::string& name) {
  for (const json& v : listing["values"])
    if (v.contains("name") && v["name"].is_string() && v["name"] == name)
      return v["value"].is_string() ? json::parse(v["value"].get<std::string>()) : v["value"];
  return nullptr;
}

double moneyOf(const json& wallet) {
  if (wallet.is_null()) return 0.0;
  const json& keys = wallet["dictionary"]["keyData"];
  const json& values = wallet["dictionary"]["valueData"];
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == 0) return values[i]["value"].get<double>();
  return 0.0;
}

// What a kill waits for in the saved progress: the hold's cargo list, the main wallet's money and
// the bought levels, as last committed (nothing when nothing is saved yet).
struct Progress {
  json cargo;
  double money = 0.0;
  json levels = json::object();
};

Progress progressOf(const std::string& dataDir) {
  Progress p;
  if (!fs::exists(dataDir)) return p;
  const ProcessResult listed = runDeephaul({"--data-dir", dataDir, "tools", "save", "--json"});
  if (listed.status != 0) return p;
  const json listing = json::parse(listed.out, nullptr, false);
  if (!listing.is_object()) return p;
  p.cargo = savedValue(listing, "catchedFish");
  p.money = moneyOf(savedValue(listing, "currency"));
  for (const json& v : listing["values"])
    if (v.contains("name") && v["name"].is_string() && v["name"].get<std::string>().rfind("level.", 0) == 0)
      p.levels[v["name"].get<std::string>()] = v["value"];
  return p;
}

// The content's fish kinds: the most money a kind pays per experience point, the most experience.
struct FishTable {
  double minRatio = 1e9;
  double maxRatio = 0.0;
  double maxExp = 0.0;
};

FishTable contentFish() {
  FishTable t;
  const json fish = readJson(fs::path(DEEPHAUL_CONTENT_DIR) / "fish.json");
  for (const json& kind : fish["templates"])
    for (const json& c : kind["components"])
      if (c["type"] == "FishProvider") {
        double money = 0.0;
        for (const json& cost : c["cost"])
          if (cost["type"] == "Money") money += cost["value"].get<double>();
        const double exp = c["exp"].get<double>();
        t.maxRatio = std::max(t.maxRatio, money / exp);
        t.minRatio = std::min(t.minRatio, money / exp);
        t.maxExp = std::max(t.maxExp, exp);
      }
  return t;
}

TEST_F(Playtest, KilledAtAnyMomentTheSavedProgressStaysWhole) {
  const FishTable fishTable = contentFish();
  ASSERT_GT(fishTable.maxRatio, 0.0);
  // Rows of a stat's table: level -> the money to buy the next level.
  auto table = [](const std::string& stat) {
    std::map<int, double> prices;
    const ProcessResult t = runDeephaul({"tools", "stat-table", stat, "--from", "0", "--to", "60"});
    EXPECT_EQ(t.status, 0) << t.err;
    for (std::size_t start = 0; start < t.out.size();) {
      const std::size_t end = t.out.find('\n', start);
      const json row = json::parse(t.out.substr(start, end - start));
      // Beyond the table's reach a price is "Infinity": no playtest gets there.
      const json money = row["price"].value("Money", json(0.0));
      prices[row["level"].get<int>()] = money.is_number() ? money.get<double>() : 1e30;
      start = end == std::string::npos ? t.out.size() : end + 1;
    }
    return prices;
  };
  // Experience to leave each boat level (the level stat's prices), the prices of the stats the
  // shop sells, and the levels a new game starts at.
  const std::map<int, double> thresholds = table("level");
  std::map<std::string, std::map<int, double>> statPrices;
  for (const char* stat : {"cargo", "power", "speed", "crewSize", "radius", "teamBuilding", "health", "fuel",
                           "passiveEarn", "boatSize", "cameraRange", "bankCapacity"})
    statPrices[stat] = table(stat);
  std::map<std::string, int> startLevels;
  const json mainScene = readJson(fs::path(DEEPHAUL_CONTENT_DIR) / "main.json");
  for (const json& o : mainScene["objects"])
    if (o["name"] == "State")
      for (const json& c : o["components"])
        if (c["type"] == "Variables")
          for (const json& s : c["startLevels"])
            startLevels[s["stat"].get<std::string>()] = s["level"].get<int>();
  ASSERT_FALSE(startLevels.empty());
  // The money prices of the buy gates by saveId (their place under BuyGates): a bought gate's
  // purchase time is saved under "gateLastOnline <saveId>".
  std::map<int, double> gatePrices;
  std::function<void(const json&)> findGates = [&](const json& o) {
    if (o.value("name", "") == "BuyGates") {
      for (std::size_t i = 0; i < o["children"].size(); ++i)
        for (const json& c : o["children"][i]["components"])
          if (c["type"] == "GateProvider" && c.contains("cost") && c["cost"]["type"] == "Money")
            gatePrices[static_cast<int>(i)] = c["cost"]["value"].get<double>();
      return;
    }
    if (o.contains("children"))
      for (const json& child : o["children"]) findGates(child);
  };
  for (const json& o : mainScene["objects"]) findGates(o);
  std::mt19937 random(20261224);
  // A kill falls a moment after a game event of the round: in the loading screen and the first
  // moments (a plain delay), or after the run committed its first change to the hold (a catch or a
  // sale), to the main wallet (a sale or a purchase) or to the bought levels (a purchase). Waiting
  // for the event, not for a guess at the machine's speed, keeps the kills where they matter under
  // any load.
  std::uniform_int_distribution<int> early(150, 1500);
  std::uniform_int_distribution<int> after(0, 400);
  int withCargo = 0, afterSales = 0, withPurchases = 0;
  for (int round = 0; round < 22; ++round) {
    const int stage = round % 4;
    const Progress start = progressOf(data());
    const pid_t pid = startPlaytest(data(), round + 1);
    if (stage == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(early(random)));
    } else {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const Progress now = progressOf(data());
        if ((stage == 1 && now.cargo != start.cargo) || (stage == 2 && now.money != start.money) ||
            (stage == 3 && now.levels != start.levels))
          break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(after(random)));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));

    const ProcessResult listed = runDeephaul({"--data-dir", data(), "tools", "save", "--json"});
    // Killed before its store was made (the folder may be there already): nothing was saved.
    if (!fs::exists(dir / "data" / "store.db")) continue;
    ASSERT_EQ(listed.status, 0) << "round " << round << ": " << listed.out << listed.err;
    const json listing = json::parse(listed.out);
    for (const json& v : listing["values"])
      EXPECT_TRUE(v["readable"].get<bool>()) << "round " << round << ": " << v.dump();

    // The hold, the on-board wallet and the cargo list were saved together.
    const json fish = savedValue(listing, "catchedFish");
    double listMoney = 0.0, listSize = 0.0;
    if (!fish.is_null())
      for (const json& f : fish["list"]) {
        listSize += f["size"].get<double>();
        for (const json& c : f["cost"])
          if (c["type"] == 0 || c["type"] == "Money") listMoney += c["value"].get<double>();
      }
    const double onBoard = moneyOf(savedValue(listing, "onBoatCurrency"));
    const json cargo = savedValue(listing, "boatCurrentCargo");
    EXPECT_NEAR(onBoard, listMoney, 1e-3)
        << "round " << round << ": the on-board wallet is the cargo list's value";
    EXPECT_NEAR(cargo.is_null() ? 0.0 : cargo.get<double>(), listSize, 1e-3)
        << "round " << round << ": the hold is the cargo list's size";
    if (listSize > 0) ++withCargo;

    // Money only comes from fish, and every catch brings experience: what the wallet, the hold and
    // the bought levels are worth lies between the content's lowest and highest money-to-experience
    // ratio times the experience gained. The saved experience restarts at each level-up (losing at
    // most one catch's worth), so the experience gained is the thresholds passed plus the saved
    // experience, plus at most that loss a level. A sale counted twice adds money without
    // experience (too much); a purchase paid without its level loses money (too little).
    const double main = moneyOf(savedValue(listing, "currency"));
    const json exp = savedValue(listing, "boatCurrentExp");
    const json level = savedValue(listing, "boatCurrentLevel");
    const int boatLevel = level.is_null() ? 1 : level.get<int>();
    double gained = exp.is_null() ? 0.0 : exp.get<double>();
    for (int l = 1; l < boatLevel; ++l) gained += thresholds.at(l);
    const double loss = (boatLevel - 1) * fishTable.maxExp;
    double spent = 0.0;
    for (const auto& [stat, prices] : statPrices) {
      const json saved = savedValue(listing, "level." + stat);
      const int start = startLevels.count(stat) != 0 ? startLevels.at(stat) : 0;
      for (int l = start; !saved.is_null() && l < saved.get<int>(); ++l) spent += prices.at(l);
    }
    for (const auto& [saveId, price] : gatePrices)
      for (const json& v : listing["values"])
        if (v["key"] == "gateLastOnline " + std::to_string(saveId) && v["value"].is_string() &&
            !v["value"].get<std::string>().empty() && v["value"] != "none")
          spent += price;
    // Fish a delivery boat carries left the on-board wallet when it took them over; they are sold later.
    double onBots = 0.0;
    const json bots = savedValue(listing, "savedDeliveryBots");
    if (bots.is_object())
      for (const json& b : bots["list"])
        for (const json& f : b["cargo"])
          for (const json& c : f["cost"])
            if (c["type"] == 0 || c["type"] == "Money") onBots += c["value"].get<double>();
    const double worth = main + onBoard + onBots + spent;
    EXPECT_GE(main, -1e-3) << "round " << round;
    EXPECT_LE(worth, fishTable.maxRatio * (gained + loss) + 1e-3)
        << "round " << round << ", level " << boatLevel;
    EXPECT_GE(worth + 1e-3, fishTable.minRatio * gained) << "round " << round << ", level " << boatLevel;
    if (main > 0) ++afterSales;
    if (spent > 0) ++withPurchases;

    // The next start loads the saved progress without a complaint.
    const ProcessResult next = runDeephaul({"--data-dir", data(), "sim", "--frames", "90"});
    EXPECT_EQ(next.status, 0) << "round " << round << ": " << next.out << next.err;
    EXPECT_EQ(next.err.find("did not load"), std::string::npos) << next.err;
    EXPECT_EQ(next.err.find("[error]"), std::string::npos) << next.err;
  }
  // The kills fell while the boat carried fish and after it had sold some.
  EXPECT_GT(withCargo, 0);
  EXPECT_GT(afterSales, 0);
  EXPECT_GT(withPurchases, 0);
}

}  // namespace
