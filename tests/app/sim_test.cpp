// `deephaul sim` on content folders made for the test: a broken main scene fails the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/process.hpp"

namespace {

namespace fs = std::filesystem;
using dh::test::ProcessResult;
using dh::test::runDeephaul;

// A copy of the game's content folder with the given main scene in place of the game's, removed afterwards.
class ContentFolder {
 public:
  // The whole game folder is copied before main.json is replaced, so a test differs from the game
  // in that one file.
  explicit ContentFolder(const std::string& mainScene) {
    // mkdtemp replaces the six X's in the buffer it is given, so the path must be a writable
    // string; after the call the pattern holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "deephaul-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    dir_ = pattern;
    // The target already exists, made by mkdtemp, so the content's files land directly in dir_ and
    // not in a subfolder.
    fs::copy(DEEPHAUL_CONTENT_DIR, dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The unnamed stream truncates the copied file and closes at the end of the statement, so the
    // text is written out before a child process reads it.
    std::ofstream(dir_ / "main.json") << mainScene;
  }
  // The destructor deletes the folder, so a copy would leave two owners, and the first to go would
  // remove the files under the other.
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;
  ~ContentFolder() { fs::remove_all(dir_); }
  [[nodiscard]] std::string path() const { return dir_.string(); }
  [[nodiscard]] std::string mainFile() const { return (dir_ / "main.json").string(); }

 private:
  fs::path dir_;
};

// The last line of a text (without its newline).
std::string lastLine(const std::string& text) {
  // Drops at most one closing newline, then cuts after the last one left: "a\nb\n" gives "b". Text
  // without a newline comes back whole, and empty text stays empty.
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  const std::size_t at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

TEST(Sim, AMainSceneThatFailsToLoadFailsTheRunNamingTheFile) {
  const ContentFolder content(R"({"scene": "main", "objects": [
    {"name": "Fish", "components": [{"type": "NoSuchProvider"}]}]})");
  const ProcessResult run = runDeephaul({"sim", "--content", content.path(), "--frames", "300", "--no-save"});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string line = lastLine(run.err);
  // rfind from position 0 can match nowhere but at the start, so a result of 0 means that the line
  // begins with this text.
  EXPECT_EQ(line.rfind("deephaul: scene \"main\" did not load: ", 0), 0u) << run.err;
  EXPECT_NE(line.find(content.mainFile()), std::string::npos) << line;
  EXPECT_NE(line.find("unknown component type \"NoSuchProvider\""), std::string::npos) << line;
  // The four spaces are the summary's own column gap, as TheGameContentRunsAndPrintsTheSummary
  // expects it. If that layout changes, this text must change too, or the check would pass without
  // testing anything.
  EXPECT_EQ(run.out.find("main scene    loaded"), std::string::npos)
      << "a failed run must not report the load";
}

// Playtest mode must treat the same broken scene in the same way: status 1, the file named in the
// last line, and no "game seconds" figure in the output.
TEST(Sim, APlaytestWhoseMainSceneFailsStopsNamingTheFile) {
  const ContentFolder content(R"({"scene": "main", "objects": [
    {"name": "Fish", "components": [{"type": "NoSuchProvider"}]}]})");
  const ProcessResult run =
      runDeephaul({"sim", "--playtest", "--content", content.path(), "--seconds", "30", "--no-save"});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string line = lastLine(run.err);
  EXPECT_EQ(line.rfind("deephaul: scene \"main\" did not load: ", 0), 0u) << run.err;
  EXPECT_NE(line.find(content.mainFile()), std::string::npos) << line;
  EXPECT_EQ(run.out.find("game seconds"), std::string::npos) << "a broken game was reported as played";
}

TEST(Sim, TheErrorOfAFailedMainSceneIsPrintedOnce) {
  const ContentFolder content(R"({"scene": "main", "objects": [
    {"name": "Fish", "components": [{"type": "NoSuchProvider"}]}]})");
  const ProcessResult run = runDeephaul({"sim", "--content", content.path(), "--frames", "60", "--no-save"});
  EXPECT_EQ(run.status, 1);
  const std::string message = "unknown component type \"NoSuchProvider\"";
  const std::size_t first = run.err.find(message);
  // Without this stop a message that was not printed at all would pass: npos + 1 wraps to 0, the
  // second search finds nothing, and nothing is what the next check wants.
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(message, first + 1), std::string::npos) << "printed twice:\n" << run.err;
}

TEST(Sim, AMissingOrUnreadableMainSceneFailsTheRunToo) {
  // The text stops inside the opened array, so it cannot be parsed as JSON at all.
  const ContentFolder content(R"({"scene": "main", "objects": [)");
  const ProcessResult run = runDeephaul({"sim", "--content", content.path(), "--frames", "120", "--no-save"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(lastLine(run.err).find(content.mainFile() + ": not valid JSON"), std::string::npos) << run.err;

  // The same folder is used again, now with no main.json. The last line must still name the path,
  // but its wording is left open.
  fs::remove(content.mainFile());
  const ProcessResult missing =
      runDeephaul({"sim", "--content", content.path(), "--frames", "120", "--no-save"});
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_NE(lastLine(missing.err).find(content.mainFile()), std::string::npos) << missing.err;
}

// Status 2 sets a wrong argument apart from status 1, which the tests above expect when the folder
// is there but its main scene does not load.
TEST(Sim, AMissingContentFolderIsAUsageError) {
  const ProcessResult run = runDeephaul({"sim", "--content", "/nonexistent/deephaul-content", "--no-save"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no content folder at /nonexistent/deephaul-content"), std::string::npos) << run.err;
}

TEST(Sim, AContentFolderWithoutItsStartSceneSaysSoInOneLine) {
  const ContentFolder content(R"({"scene": "main", "objects": []})");
  // boot.json came with the copied game content. The main scene stays valid, so the start scene is
  // the one thing wrong.
  fs::remove(fs::path(content.path()) / "boot.json");
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"--frames", "60"}, std::vector<std::string>{"--playtest", "--seconds", "1"}}) {
    std::vector<std::string> args = {"sim", "--no-save", "--content", content.path()};
    args.insert(args.end(), mode.begin(), mode.end());
    const ProcessResult run = runDeephaul(args);
    EXPECT_EQ(run.status, 2) << mode[0];
    // The whole error output is compared, not searched, so one extra log line in either mode fails
    // the test.
    EXPECT_EQ(run.err, "deephaul: " + (fs::path(content.path()) / "boot.json").string() +
                           " is missing: the game starts from it\n")
        << mode[0];
  }
}

TEST(Sim, AnIncludeThatNamesAFolderIsCalledAFolder) {
  // The include resolves to the templates folder inside the copied content, a path that exists but
  // is not a file.
  const ContentFolder content(R"({"scene": "main", "include": ["templates"], "objects": []})");
  const ProcessResult run = runDeephaul({"sim", "--content", content.path(), "--frames", "120", "--no-save"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(lastLine(run.err).find("field \"include[0]\": " + (fs::path(content.path()) / "templates").string() +
                                   " is a folder, not a template file"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("not valid JSON"), std::string::npos) << run.err;
}

TEST(Sim, TheGameContentRunsAndPrintsTheSummary) {
  const ProcessResult run =
      runDeephaul({"sim", "--content", DEEPHAUL_CONTENT_DIR, "--frames", "120", "--no-save"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Entries that end in a newline pin the value as well; the others check the label alone. 120
  // frames making 2.000 seconds means 60 frames to a game second.
  for (const char* line :
       {"frames        120\n", "game seconds  2.000\n", "scenes        10\n", "objects       ",
        "entities      ", "main scene    loaded at frame ", "wall time     "})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " missing from:\n" << run.out;
}

// The fish's scene types are known to sim: a fish under its colour changer loads and runs.
TEST(Sim, AMainSceneWithFishLoads) {
  const ContentFolder content(R"({"scene": "main", "objects": [
    {"name": "Spawner", "components": [{"type": "StickManColorChanger", "_clrStickMan": "#ff0000",
                                        "_fmcStickmanType": "attackerFast", "_fHealth": 12}],
     "children": [{"name": "Fish", "components": [{"type": "FishProvider", "transform": ".", "FishLvl": 3}],
                   "children": [{"name": "Stickman_heads_sphere_1", "components": [{"type": "Animator"}],
                                 "children": [{"name": "StickMan", "components": [
                                   {"type": "Material", "colors": [{"name": "_Color", "color": "#00ff00"}]},
                                   {"type": "FootCloudSpawner"}]}]}]}]},
    {"name": "FishCanvas", "components": [{"type": "FishCanvasProvider"}]}]})");
  const ProcessResult run = runDeephaul({"sim", "--content", content.path(), "--frames", "120", "--no-save"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("main scene    loaded at frame "), std::string::npos) << run.out;
  // A zero status alone would let through a scene that loads with complaints, so the log must hold
  // neither errors nor warnings.
  EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;
}

}  // namespace

namespace {

// The value after `label` on its line of the summary.
std::string summaryValue(const std::string& out, const std::string& label) {
  // Takes the first place where the label occurs, skips the padding and reads to the end of the
  // line: "workers   1" gives "1". An absent label gives an empty string. The label is not tied to
  // the start of a line, so it must not occur earlier in the output.
  const std::size_t at = out.find(label);
  if (at == std::string::npos) return {};
  const std::size_t from = out.find_first_not_of(' ', at + label.size());
  return out.substr(from, out.find('\n', from) - from);
}

// A temporary folder for one run's saved progress.
class DataFolder {
 public:
  DataFolder() {
    std::string pattern = (fs::temp_directory_path() / "deephaul-data-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    dir_ = pattern;
  }
  // As with ContentFolder, one object owns the folder, because its destructor deletes it.
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder() { fs::remove_all(dir_); }
  [[nodiscard]] std::string path() const { return dir_.string(); }

 private:
  fs::path dir_;
};

// Seed and worker count are the inputs under test; the rest is held equal. The fixed start time
// gives the runs the same clock, and a data folder of its own keeps a run from continuing
// another's save. At 60 frames a second, 1500 frames are 25 game seconds.
ProcessResult seededRun(const std::string& seed, const std::string& workers, const DataFolder& data) {
  return runDeephaul({"sim", "--content", DEEPHAUL_CONTENT_DIR, "--frames", "1500", "--seed", seed,
                      "--workers", workers, "--start-time", "1798000000", "--data-dir", data.path()});
}

}  // namespace

// Runs seed 1 on one worker and on all of them ("0"), and expects equal fish and equal saved
// state, so the result may not depend on how work is split. Seed 2 is the counter-check.
TEST(Sim, TheSameSeededRunEndsTheSameOnOneWorkerAndOnAll) {
  const DataFolder a, b, c;
  const ProcessResult one = seededRun("1", "1", a);
  const ProcessResult all = seededRun("1", "0", b);
  const ProcessResult other = seededRun("2", "0", c);
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(summaryValue(one.out, "workers"), "1");
  EXPECT_NE(summaryValue(all.out, "workers"), "1") << "all workers of this machine";
  const std::string fish = summaryValue(one.out, "fish");
  ASSERT_FALSE(fish.empty()) << one.out;
  // With no living fish the comparisons below would agree without proving much, so a count that
  // starts with "0 living" fails.
  EXPECT_NE(fish.rfind("0 living", 0), 0u) << "the game's spawners fill the sea: " << fish;
  for (const std::string label : {"fish ", "fish state", "saved state"}) {
    EXPECT_EQ(summaryValue(one.out, label), summaryValue(all.out, label)) << label;
    // Two absent labels would both give empty strings and compare equal, so the value must also be
    // there.
    EXPECT_FALSE(summaryValue(one.out, label).empty()) << label;
  }
  // If the state ignored the seed, the equality above would hold for the wrong reason.
  EXPECT_NE(summaryValue(one.out, "fish state"), summaryValue(other.out, "fish state"))
      << "another seed moves the fish otherwise";
}

namespace {

// A run reads the device clock for the spawners' refills, baits, mines and timed gates: in a
// headless run that clock follows the game's seconds, not the machine's, or a busy machine would
// refill the sea faster and play another game. The saved refill times tell which clock ran: after
// 120 game seconds played in far fewer real ones, the latest lies about 120 s after the start.
TEST(Sim, TheDeviceClockFollowsTheGamesTimeWithoutAStartTime) {
  // The process id keeps test processes that run side by side apart, and the removal below clears
  // what an earlier process with the same id may have left.
  const fs::path data = fs::temp_directory_path() / ("deephaul_sim_clock_" + std::to_string(::getpid()));
  fs::remove_all(data);
  const auto wallStart = std::chrono::system_clock::now();
  const ProcessResult run = runDeephaul({"--data-dir", data.string(), "sim", "--playtest", "--seconds", "120", "--seed", "1"});
  const double wall = std::chrono::duration<double>(std::chrono::system_clock::now() - wallStart).count();
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const ProcessResult listing = runDeephaul({"tools", "save", "--json", "--data-dir", data.string()});
  fs::remove_all(data);
  ASSERT_EQ(listing.status, 0) << listing.err;
  // A clock that followed real time could put a refill at most about `wall` seconds after the
  // start. Above 100 that would pass the lower bound below, so the test could no longer tell.
  if (wall > 100.0) GTEST_SKIP() << "the run took " << wall << " real seconds: the two clocks cannot be told apart";
  // .NET ticks (100 ns since the year 1) of the system clock when the run started.
  const double startTicks =
      (std::chrono::duration<double>(wallStart.time_since_epoch()).count() + 62135596800.0) * 1e7;
  // Tick counts near 6.4e17 are held in a double in steps of 128 ticks, or 12.8 microseconds, far
  // finer than the bounds in seconds below.
  double latest = 0.0;
  const nlohmann::json saved = nlohmann::json::parse(listing.out);
  for (const nlohmann::json& v : saved["values"]) {
    const std::string key = v["key"];
    // The keys wanted have the shape of a hyphenated GUID: 36 characters with the first hyphen at
    // index 8. Entries with another key or without a value are passed over.
    if (key.size() != 36 || key[8] != '-' || !v.contains("value")) continue;  // a spawner's refill time
    latest = std::max(latest, std::stod(v["value"].get<std::string>()));
  }
  // A latest of 0 means that no key matched; stopping here names that cause instead of a huge
  // negative difference.
  ASSERT_GT(latest, 0.0) << "no spawner refilled in two minutes of play";
  const double afterStart = (latest - startTicks) / 1e7;
  // The aim is about 120. The upper bound adds the real duration, since the child starts its clock
  // some time after wallStart: a run of 4 real seconds must land between 100 and 129.
  EXPECT_GT(afterStart, 100.0) << "the refills count real seconds (" << wall << " of them), not the game's";
  EXPECT_LT(afterStart, 125.0 + wall);
}

}  // namespace
