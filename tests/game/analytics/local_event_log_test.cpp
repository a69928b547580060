/*
 * Checks the event log on real files in a temporary folder, and the remote configuration that is
 * read from a file. Events sent before submission is enabled are held in memory; after that,
 * flush() brings them to the file as one JSON object a line, and the tests read them back with a
 * parser. The device clock is fixed for each test so that the time field can be compared exactly.
 * Size limits, rotation and failed writes are provoked with small limits and a blocked folder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "game/analytics/local_analytics.hpp"
#include "game/analytics/local_event_log.hpp"

namespace dh::game {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list and no error, so callers check the size before
// they use front() or back().
std::vector<std::string> lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class LocalEventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture do not share files. Removing
    // the folder first clears what an interrupted run may have left.
    folder = fs::path(::testing::TempDir()) / ("event_log_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    // A quarter of a second has an exact binary form, so the time survives writing and parsing
    // without a rounding difference.
    Clock::device().setUtcNow(DateTime::fromUnixSeconds(1'700'000'000.25));
  }
  void TearDown() override {
    // The device clock is shared by the whole process and would stay fixed for later tests.
    Clock::device().useSystemTime();
    fs::remove_all(folder);
  }
  fs::path folder;
};

TEST_F(LocalEventLogTest, OneJsonObjectALineWithTimeEventAndData) {
  LocalEventLog log(folder);
  log.setSubmissionEnabled(true);
  log.SendEvent({"", "ChestAppear", AnalyticsCustomData{{"ResourceType", "Money"}}});
  log.SendEvent({"", "Upgrade", AnalyticsCustomData{{"speed", 3}, {"x", 0.5}, {"in", AnalyticsCustomData{{"a", "b"}}}}});
  // The line break inside the name must be written as an escape. Written raw, it would split the
  // record over two lines and break both the count of four and the parsing.
  log.SendEvent({"", "Odd \"name\"\n", AnalyticsCustomData{{"k\\", "\x01tab\t"}}});
  log.SendEvent({"", "NoData", std::nullopt});
  log.flush();
  const std::vector<std::string> got = lines(log.file());
  ASSERT_EQ(got.size(), 4u);
  const nlohmann::json first = nlohmann::json::parse(got[0]);
  EXPECT_EQ(first, nlohmann::json::parse(R"({"time":1700000000.25,"event":"ChestAppear","data":{"ResourceType":"Money"}})"));
  EXPECT_EQ(nlohmann::json::parse(got[1])["data"],
            nlohmann::json::parse(R"({"speed":3,"x":0.5,"in":{"a":"b"}})"));
  const nlohmann::json odd = nlohmann::json::parse(got[2]);
  EXPECT_EQ(odd["event"], "Odd \"name\"\n");
  EXPECT_EQ(odd["data"]["k\\"], "\x01tab\t");
  // An event without data still has the field, as an empty object, so a reader need not test for
  // it.
  EXPECT_EQ(nlohmann::json::parse(got[3])["data"], nlohmann::json::object());
}

TEST_F(LocalEventLogTest, NothingIsWrittenBeforeTheConsentAndTheHeldEventsComeFirstAfterIt) {
  LocalEventLog log(folder);
  log.SendEvent({"", "GameStart", std::nullopt});
  log.SendEvent({"", "Splash", std::nullopt});
  // A flush before the consent must not even create the file. The held events stay in memory for
  // the later flush.
  log.flush();
  EXPECT_FALSE(fs::exists(log.file()));
  log.setSubmissionEnabled(true);
  log.addLine("AcceptGDPR", nullptr);
  log.flush();
  const std::vector<std::string> got = lines(log.file());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(got[0])["event"], "GameStart");
  // The line added after enabling comes last, behind the two held events.
  EXPECT_EQ(nlohmann::json::parse(got[2])["event"], "AcceptGDPR");
}

TEST_F(LocalEventLogTest, HeldEventsAreBoundedAndSaySoOnce) {
  LocalEventLog::Limits limits;
  // 50 events need far more than 400 bytes, so the later ones are dropped while the first stay.
  // The warning comes once and not for each dropped event.
  limits.heldBytes = 400;
  LocalEventLog log(folder, limits);
  log::Capture capture;
  for (int i = 0; i < 50; ++i) log.SendEvent({"", "E" + std::to_string(i), std::nullopt});
  EXPECT_EQ(capture.count(log::Level::warning), 1u);
  log.setSubmissionEnabled(true);
  log.flush();
  const std::vector<std::string> got = lines(log.file());
  ASSERT_FALSE(got.empty());
  EXPECT_LT(got.size(), 50u);
  EXPECT_EQ(nlohmann::json::parse(got[0])["event"], "E0") << "the oldest are kept";
  // The limit drops whole events; a line cut at the byte limit would not parse.
  for (const std::string& l : got) EXPECT_TRUE(nlohmann::json::accept(l)) << l;
}

TEST_F(LocalEventLogTest, OldFilesAreRotatedAwayAndTheFolderStaysBounded) {
  LocalEventLog::Limits limits;
  limits.maxBytes = 1000;
  limits.keptFiles = 2;
  {
    // The inner scope ends the log before the files are measured, so nothing is still open or
    // unwritten.
    LocalEventLog log(folder, limits);
    log.setSubmissionEnabled(true);
    for (int frame = 0; frame < 200; ++frame) {
      log.SendEvent({"", "Frame", AnalyticsCustomData{{"n", frame}}});
      // Flushing in each frame gives the log many chances to rotate, as in a running game.
      log.flush();
    }
  }
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++files;
    EXPECT_LE(fs::file_size(entry.path()), limits.maxBytes) << entry.path();
  }
  // Two kept files and the current one make three.
  EXPECT_EQ(files, 3u);
  const std::vector<std::string> newest = lines(folder / "events.jsonl");
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(nlohmann::json::parse(newest.back())["data"]["n"], 199);
  const std::vector<std::string> older = lines(folder / "events.jsonl.1");
  ASSERT_FALSE(older.empty());
  // The last number in the rotated file plus one must be the first in the new file. A gap would
  // mean events lost at the change, and a smaller number would mean events written twice.
  EXPECT_EQ(nlohmann::json::parse(older.back())["data"]["n"].get<int>() + 1,
            nlohmann::json::parse(newest.front())["data"]["n"].get<int>())
      << "nothing lost between the rotated file and the new one";
  EXPECT_FALSE(fs::exists(folder / "events.jsonl.3"));
}

TEST_F(LocalEventLogTest, AFolderThatCannotBeWrittenIsSaidOnceAndThePlayGoesOn) {
  fs::create_directories(folder.parent_path());
  // An ordinary file takes the folder's place, so the subfolder below it cannot be created on any
  // platform.
  std::ofstream(folder) << "a file where the folder should be";
  LocalEventLog log(folder / "sub");
  log.setSubmissionEnabled(true);
  log::Capture capture;
  // Five failing rounds must give one warning in total, so the failure is remembered.
  for (int i = 0; i < 5; ++i) {
    log.SendEvent({"", "E", std::nullopt});
    log.flush();
  }
  EXPECT_TRUE(log.failed());
  EXPECT_EQ(capture.count(log::Level::warning), 1u);
  fs::remove(folder);
}

TEST_F(LocalEventLogTest, ARunThatKeepsNothingWritesNothing) {
  // An empty path means that no log is wanted. That is not counted as a failure, even with
  // submission enabled.
  LocalEventLog log{fs::path()};
  log.setSubmissionEnabled(true);
  log.SendEvent({"", "E", std::nullopt});
  log.flush();
  EXPECT_FALSE(log.failed());
}

TEST_F(LocalEventLogTest, RemoteConfigurationFromAFile) {
  fs::create_directories(folder);
  const fs::path file = folder / "remote_config.json";
  LocalAnalytics missing(folder / "log", folder / "none.json");
  EXPECT_FALSE(missing.isRemoteConfigsReady());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(file) << "{ not json";
  LocalAnalytics analytics(folder / "log", file);
  log::Capture capture;
  EXPECT_FALSE(analytics.isRemoteConfigsReady());
  // Asking twice shows that the same broken file is not reported again.
  EXPECT_FALSE(analytics.isRemoteConfigsReady());
  EXPECT_EQ(capture.count(log::Level::error), 1u) << "said once";
  EXPECT_TRUE(capture.contains(log::Level::error, "remote_config.json"));
  EXPECT_EQ(analytics.getRemoteConfigsValueAsString("TInter", "0"), "0");
  std::ofstream(file) << R"({"TInter": "1", "TBalance": -3, "TRewValue": 1.5})";
  // The same object becomes ready with no reset, so the file is looked at again when readiness is
  // asked.
  EXPECT_TRUE(analytics.isRemoteConfigsReady()) << "a mended file counts";
  EXPECT_EQ(analytics.getRemoteConfigsValueAsString("TInter", "0"), "1");
  // Numbers in the file come back as text, as the interface returns strings.
  EXPECT_EQ(analytics.getRemoteConfigsValueAsString("TBalance", "0"), "-3");
  EXPECT_EQ(analytics.getRemoteConfigsValueAsString("TRewValue", "0"), "1.5");
  EXPECT_EQ(analytics.getRemoteConfigsValueAsString("TNoBots", "0"), "0");
  EXPECT_EQ(LocalAnalytics::remoteConfigFile(folder, "/content"), file);
  // The first folder holds no such file here, so the path in the second one is given.
  EXPECT_EQ(LocalAnalytics::remoteConfigFile(folder / "log", "/content"), fs::path("/content/remote_config.json"));
}

}  // namespace
}  // namespace dh::game
