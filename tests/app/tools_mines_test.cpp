// `deephaul tools mine`: a mine kind's table, as the built binary prints it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/process.hpp"

namespace {

using dh::test::ProcessResult;
using dh::test::runDeephaul;

// Splits at newlines without adding an empty row for the closing one: "a\nb\n" gives two rows. A
// last line without a newline is kept, and the break is needed there, because npos + 1 wraps to 0
// and the loop would start over.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

TEST(ToolsMine, TheCsvHasItsHeaderAndOneRowPerLevelWithCurrencyNames) {
  const ProcessResult r = runDeephaul({"tools", "mine", "MineGold7", "--from", "3", "--to", "5", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  // Both ends of the range count: levels 3, 4 and 5 plus the header make 4 rows, so rows[2] is
  // level 4. The assertion also guards the indexing below.
  ASSERT_EQ(rows.size(), 4u) << r.out;
  EXPECT_EQ(rows[0], "level,income,capacity,incomePrice,incomeCurrency,capacityPrice,capacityCurrency");
  EXPECT_EQ(rows[2], "4,250,119200,20,SpecialFish3,20,SpecialFish3");
  EXPECT_EQ(rows[3], "5,345.4102,130000,8,SpecialFish4,8,SpecialFish4");
}

// An unknown name is not an error here. Without --to the table runs to its last level, so --from 9
// gives levels 9 and 10, one JSON object a line; level 10 still lists its prices, as 0.
TEST(ToolsMine, AnyOtherNameGivesTheCommonTableUpToItsLastLevel) {
  const ProcessResult r = runDeephaul({"tools", "mine", "NoSuchMine", "--from", "9"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[0], R"({"level":9,"income":90,"capacity":1500,"incomePrice":{"Money":2000},"capacityPrice":{"Money":2000}})");
  EXPECT_EQ(rows[1], R"({"level":10,"income":110,"capacity":2000,"incomePrice":{"Money":0},"capacityPrice":{"Money":0}})");
}

TEST(ToolsMine, LevelsOutsideTheKindAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The cases are one level too high, one too low, two levels in the wrong order though each is
  // below the refused 11, and a value that is no number. Each must end with status 2 and its own
  // message.
  for (const Case& c : {Case{{"tools", "mine", "MineGold2", "--to", "11"}, "--to: 11 is outside the range"},
                        Case{{"tools", "mine", "MineBronzeMetall", "--from", "-1"}, "--from: -1 is outside"},
                        Case{{"tools", "mine", "MineGold2", "--from", "5", "--to", "4"}, "--to must not be below --from"},
                        Case{{"tools", "mine", "MineGold2", "--from", "x"}, "is not a whole number"}}) {
    const ProcessResult r = runDeephaul(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

namespace fs = std::filesystem;

// Gives an empty folder, named by process id and test so that parallel runs do not meet. The
// caller removes it.
fs::path scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("deephaul_tools_mines_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(ToolsIncome, ANewGameEarnsMoneyFromTheLagoonsSpawners) {
  const fs::path dir = scratch("income");
  const ProcessResult r = runDeephaul({"tools", "income", "--data-dir", dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json out = nlohmann::json::parse(r.out);
  // Checked before reading, because [] on a changeable json object inserts a null for an absent
  // key, and get<double> on null throws.
  ASSERT_TRUE(out["perMinute"].contains("Money")) << r.out;
  EXPECT_GT(out["perMinute"]["Money"].get<double>(), 0.0);
  EXPECT_GT(out["expPerMinute"].get<double>(), 0.0);
  // With an empty list the loop over the spawner names would pass without checking one.
  ASSERT_FALSE(out["spawners"].empty());
  double sum = 0.0;
  for (const auto& s : out["spawners"]) sum += s["moneyPerMinute"].get<double>();
  // The mines earn nothing at level 0, so the spawners' shares are the whole money estimate.
  EXPECT_NEAR(sum, out["perMinute"]["Money"].get<double>(), out["perMinute"]["Money"].get<double>() * 1e-3);
  // Behind the closed gates nothing is reachable: only the lagoon's spawners count.
  for (const auto& s : out["spawners"]) EXPECT_EQ(s["spawner"].get<std::string>().find("Tuna"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "store.db")) << "a save that is not there is not made";
  fs::remove_all(dir);
}

TEST(ToolsIncome, AMissingFolderIsRefused) {
  const ProcessResult r = runDeephaul({"tools", "income", "--data-dir", "/nonexistent/deephaul"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no data folder"), std::string::npos) << r.err;
}

TEST(ToolsBalanceSim, WritesOneRowASimulatedMinuteWithTheWalletAndTheMines) {
  const fs::path dir = scratch("balance");
  const fs::path csv = dir / "sim.csv";
  const fs::path chart = dir / "sim.png";
  const ProcessResult r =
      runDeephaul({"tools", "balance-sim", "--minutes", "4", "--csv", csv.string(), "--chart", chart.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(csv);
  // The extra parentheses around the first iterator keep the line from being read as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::string> rows = lines(text);
  // One header and one row for each of the 4 minutes.
  ASSERT_EQ(rows.size(), 5u) << text;
  // Compares the beginning of the header, so columns may be added after these but not between
  // them.
  EXPECT_EQ(rows[0].rfind("minute,Money,Caviar,Metall1,Metall2,Metall3,boatLevel,statLevels,MineGold2Level,MineGold2Income", 0), 0u)
      << rows[0];
  EXPECT_EQ(rows[1].rfind("1,", 0), 0u);
  EXPECT_EQ(rows[4].rfind("4,", 0), 0u);
  EXPECT_TRUE(fs::exists(chart));
  // The picture itself is not examined; the size bound just rules out an empty or barely started
  // file.
  EXPECT_GT(fs::file_size(chart), 100u);
  const nlohmann::json summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["minutes"].get<double>(), 4.0);
  fs::remove_all(dir);
}

TEST(ToolsBalanceSim, MinutesOutsideTheRangeAreRefused) {
  // A number below the range, one above it and a text that is no number.
  for (const char* m : {"0", "1441", "x"}) {
    const ProcessResult r = runDeephaul({"tools", "balance-sim", "--minutes", m});
    EXPECT_EQ(r.status, 2) << m;
  }
}

}  // namespace
