// The playtest report's figures against its own timeline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/process.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The longest stretch without a purchase or a level-up runs from the start, between them, and from
// the last one to the end of the run: a short run with neither is one stretch as long as the run.
TEST(PlaytestReport, TheLongestGapCountsTheStretchAfterTheLastPurchaseOrLevelUp) {
  const fs::path dir = fs::temp_directory_path() / ("deephaul_playtest_gap_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path report = dir / "r.json";
  const dh::test::ProcessResult run =
      dh::test::runDeephaul({"--data-dir", (dir / "data").string(), "sim", "--playtest", "--seconds", "12",
                             "--seed", "4", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::ifstream in(report);
  const json r = json::parse(in);
  const double seconds = r["seconds"].get<double>();
  double gap = 0.0, since = 0.0;
  for (const json& e : r["timeline"])
    if (e["event"] == "purchase" || e["event"] == "levelUp") {
      gap = std::max(gap, e["t"].get<double>() - since);
      since = e["t"].get<double>();
    }
  const double tail = seconds - since;
  ASSERT_GT(tail, 1.0) << "the run must end some time after its last purchase or level-up";
  EXPECT_NEAR(r["longestGap"].get<double>(), std::max(gap, tail), 0.011) << r.dump();
  EXPECT_GE(r["longestGap"].get<double>(), tail - 0.011);
  fs::remove_all(dir);
}

}  // namespace
