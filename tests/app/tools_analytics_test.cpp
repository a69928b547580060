/*
 * Runs `deephaul tools analytics` on small event logs and checks the text of its report. The
 * fixture gives a test its own data folder; the test writes JSON lines into the analytics
 * subfolder, starts the binary on the folder and searches its output. The cases cover counting
 * over two log files, play time milestones, the order of the onboarding funnel, and a folder that
 * holds no log. The log must be written before the run, since the tool works in a separate
 * process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/process.hpp"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

class ToolsAnalytics : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder a test: ctest runs them side by side.
    data = fs::path(::testing::TempDir()) /
           ("tools_analytics_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left; old log files would change the counts.
    fs::remove_all(data);
    fs::create_directories(data / "analytics");
  }
  void TearDown() override { fs::remove_all(data); }
  void write(const std::string& file, const std::string& text) { std::ofstream(data / "analytics" / file) << text; }
  fs::path data;
};

TEST_F(ToolsAnalytics, CountsTheEventsOfEveryFileAndTheMilestones) {
  write("events.jsonl.1",
        "{\"time\":1,\"event\":\"AcceptGDPR\",\"data\":{}}\n"
        "{\"time\":2,\"event\":\"NewLvl\",\"data\":{\"NewLvl\":2}}\n");
  // Two lines above and four here make the 6 expected, the broken one included. NewLvl occurs once
  // in each file, so its count of 2 needs both to be read.
  write("events.jsonl",
        "{\"time\":3,\"event\":\"NewLvl\",\"data\":{\"NewLvl\":3}}\n"
        "not json at all\n"
        "{\"time\":4,\"event\":\"playTime\",\"data\":{\"playTime\":41}}\n"
        "{\"time\":5,\"event\":\"PlayTime_40\",\"data\":{}}\n");
  const ProcessResult r = runDeephaul({"tools", "analytics", "--data-dir", data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 files, 6 lines"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("unreadable      1 line skipped"), std::string::npos) << r.out;
  const std::size_t newLvl = r.out.find("NewLvl");
  ASSERT_NE(newLvl, std::string::npos) << r.out;
  // Skips the six letters of the name, so the search for the count starts behind it.
  EXPECT_NE(r.out.find("2", newLvl + 6), std::string::npos);
  EXPECT_LT(newLvl, r.out.find("AcceptGDPR")) << "the most frequent first";
  EXPECT_NE(r.out.find("last minute reported  41"), std::string::npos) << r.out;
  const auto lineOf = [&](const std::string& name) {
    // Searches from the end, because the same name may also stand in the event counts further up.
    // The blanks on both sides keep a longer name from matching.
    const std::size_t at = r.out.rfind("  " + name + " ");  // the play time section comes last
    return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
  };
  EXPECT_NE(lineOf("PlayTime_40").find("reached"), std::string::npos) << r.out;
  EXPECT_EQ(lineOf("PlayTime_80").find("reached"), std::string::npos) << r.out;
  // The check before this also passes on an empty string, so the unreached milestone must be shown
  // to have a line.
  EXPECT_FALSE(lineOf("PlayTime_80").empty()) << r.out;
}

TEST_F(ToolsAnalytics, TheFunnelListsTheOnboardingStepsInTheOrderFirstReached) {
  write("events.jsonl",
        "{\"time\":1,\"event\":\"Onboarding\",\"data\":{\"onboarding.ApplicationStart\":\"\"}}\n"
        "{\"time\":2,\"event\":\"Onboarding\",\"data\":{\"onboarding.GameScreen\":\"\"}}\n"
        "{\"time\":3,\"event\":\"AcceptGDPR\",\"data\":{}}\n"
        "{\"time\":4,\"event\":\"Onboarding\",\"data\":{\"onboarding.ApplicationStart\":\"\"}}\n"
        "{\"time\":5,\"event\":\"Onboarding\",\"data\":{\"onboarding.FirstSale\":\"\"}}\n");
  const ProcessResult r = runDeephaul({"tools", "analytics", "--data-dir", data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t funnel = r.out.find("onboarding funnel");
  ASSERT_NE(funnel, std::string::npos) << r.out;
  // Cuts the funnel out of the report up to the next heading, so names in other sections cannot
  // satisfy the checks. ApplicationStart was logged at times 1 and 4 and must keep its first
  // place.
  const std::string section = r.out.substr(funnel, r.out.find("\nplay time") - funnel);
  EXPECT_NE(section.find("\n  onboarding.ApplicationStart\n  onboarding.GameScreen\n  AcceptGDPR\n  onboarding.FirstSale\n"),
            std::string::npos)
      << section;
  EXPECT_EQ(section.find("onboarding.ApplicationStart"), section.rfind("onboarding.ApplicationStart")) << "once";
}

TEST_F(ToolsAnalytics, AFolderWithoutALogSaysSo) {
  // SetUp has made the analytics folder but no file in it; that counts as a normal answer, with
  // status 0.
  const ProcessResult r = runDeephaul({"tools", "analytics", "--data-dir", data.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("no analytics log"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace dh::test
