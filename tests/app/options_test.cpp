// The command line as people type it: values out of range, non-finite numbers, names in the wrong
// case, options after the subcommand, and a machine without a display. Every refusal is one line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/process.hpp"

namespace {

namespace fs = std::filesystem;
using dh::test::ProcessResult;
using dh::test::runDeephaul;

std::size_t lineCount(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "deephaul-options-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    dir_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() { fs::remove_all(dir_); }
  [[nodiscard]] const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// Status 2, nothing on stdout, one line on stderr holding `part`.
void expectUsageError(const std::vector<std::string>& args, const std::string& part,
                      const std::vector<std::string>& environment = {}, std::size_t longest = 200) {
  std::string shown;
  for (const std::string& a : args) shown += a + " ";
  SCOPED_TRACE(shown);
  const ProcessResult run = runDeephaul(args, environment);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(lineCount(run.err), 1u) << run.err;
  EXPECT_EQ(run.err.rfind("deephaul: ", 0), 0u) << run.err;
  EXPECT_LT(run.err.size(), longest) << "a refusal is a short line: " << run.err;
  EXPECT_TRUE(contains(run.err, part)) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(SimOptions, NonFiniteAndOutOfRangeDurationsAreRefused) {
  for (const char* seconds : {"nan", "inf", "-inf", "1e300", "1e18", "-1", "10000001"})
    expectUsageError({"sim", "--no-save", "--seconds", seconds},
                     "--seconds must be a number from 0 to 10000000");
  for (const char* frames : {"-1", "1000000001", "99999999999999999999"})
    expectUsageError({"sim", "--no-save", "--frames", frames},
                     "--frames must be a whole number from 0 to 1000000000");
  expectUsageError({"sim", "--no-save", "--frames", "5", "--seconds", "1"}, "not both");
}

TEST(SimOptions, ZeroStartsUpAndRunsNoFrameAsTheHelpSays) {
  for (const char* option : {"--frames", "--seconds"}) {
    const ProcessResult run = runDeephaul({"sim", "--no-save", option, "0"});
    EXPECT_EQ(run.status, 0) << option << ": " << run.err;
    EXPECT_EQ(run.out.rfind("frames        0\n", 0), 0u) << option << ":\n" << run.out;
  }
  const ProcessResult small = runDeephaul({"sim", "--no-save", "--seconds", "0.5"});
  EXPECT_EQ(small.out.rfind("frames        30\n", 0), 0u) << small.out;
  const ProcessResult help = runDeephaul({"sim", "--help"});
  EXPECT_TRUE(contains(help.out, "0: start up and stop before the first frame")) << help.out;
}

TEST(PlayOptions, BadFramesAndRenderersAreRefusedBeforeAnyWindow) {
  expectUsageError({"play", "--frames", "0"}, "--frames must be 1 or more");
  expectUsageError({"play", "--frames", "-3"}, "--frames must be 1 or more");
  expectUsageError({"play", "--frames", "1", "--renderer", "bogus"},
                   "unknown render driver \"bogus\" (one of: ");
  expectUsageError({"play", "--frames", "1"}, "DEEPHAUL_RENDER_DRIVER: unknown render driver \"nope\"",
                   {"DEEPHAUL_RENDER_DRIVER=nope"});
}

TEST(PlayOptions, AFolderGivenAsTheInputScriptIsNamed) {
  const TempFolder folder;
  expectUsageError({"play", "--input", folder.path().string()}, folder.path().string() + ": is a folder");
}

TEST(PlayOptions, WithoutADisplayTheInvisibleDriversAreRefusedUnlessAskedFor) {
  const TempFolder data;
  // A session's runtime folder, as a login gives one (without it the Wayland library adds a line).
  const std::string runtime = "XDG_RUNTIME_DIR=" + data.path().string();
  const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", runtime};
  const ProcessResult run =
      runDeephaul({"--data-dir", data.path().string(), "play", "--frames", "2"}, noDisplay);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(lineCount(run.err), 1u) << run.err;
  EXPECT_TRUE(contains(run.err, "deephaul: no display to open a window on")) << run.err;
  EXPECT_TRUE(contains(run.err, "try `deephaul sim`")) << run.err;

  // Asked for by name, the dummy driver is used (a scripted run on a build machine).
  const ProcessResult asked = runDeephaul({"play", "--frames", "2", "--renderer", "software"},
                                          {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy", runtime});
  EXPECT_EQ(asked.status, 0) << asked.err;
}

TEST(ProgramOptions, DataDirIsTakenBeforeOrAfterTheSubcommand) {
  for (const bool after : {false, true}) {
    const TempFolder data;
    const std::string dir = (data.path() / "saves").string();
    const ProcessResult run = after ? runDeephaul({"sim", "--frames", "1", "--data-dir", dir})
                                    : runDeephaul({"--data-dir", dir, "sim", "--frames", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(fs::path(dir) / "store.db")) << (after ? "after" : "before");
  }
}

TEST(ToolOptions, NonFiniteNumbersAreRefusedByEveryToolAlike) {
  const std::vector<std::vector<std::string>> calls = {
      {"tools", "format", "nan"},
      {"tools", "format", "inf"},
      {"tools", "format", "-inf"},
      {"tools", "format", "1e39"},
      {"tools", "nice", "-nan"},
      {"tools", "large", "nan"},
      {"tools", "frozen", "nan"},
      {"tools", "frozen", "Infinity"},
      {"tools", "fish", "--level", "1", "--class", "normalSlow", "--money-koef", "nan"},
  };
  for (const auto& call : calls) expectUsageError(call, "is not a finite number");
  expectUsageError({"tools", "format", "abc"}, "\"abc\" is not a number");
}

TEST(ToolOptions, NegativeNumbersAreValuesNotOptions) {
  for (const auto& [text, shown] : {std::pair{"-1.5", "-1.5\n"}, {"-.5", "-0.5\n"}}) {
    const ProcessResult run = runDeephaul({"--culture", "en-US", "tools", "format", text});
    EXPECT_EQ(run.status, 0) << text << ": " << run.err;
    EXPECT_EQ(run.out, shown) << text;
  }
}

TEST(ToolOptions, NamesIgnoreCaseAndAnUnknownNameListsTheValidOnes) {
  const ProcessResult exact = runDeephaul({"tools", "stat", "speed", "3"});
  const ProcessResult capital = runDeephaul({"tools", "stat", "Speed", "3"});
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(capital.status, 0) << capital.err;
  EXPECT_EQ(capital.out, exact.out);

  // The lists make these the longest refusals.
  expectUsageError({"tools", "stat", "Bogus", "3"}, "unknown stat \"Bogus\" (one of: health, speed,", {},
                   400);
  expectUsageError({"tools", "fish", "--level", "1", "--class", "bogus"},
                   "unknown fish class \"bogus\" (one of: normalSlow, normalFast,", {}, 400);
  const ProcessResult fish = runDeephaul({"tools", "fish", "--level", "1", "--class", "NORMALSLOW"});
  EXPECT_EQ(fish.status, 0) << fish.err;
}

TEST(ToolOptions, HelpDescribesArgumentsInWordsAndListsValidValues) {
  const ProcessResult stat = runDeephaul({"tools", "stat", "--help"});
  EXPECT_TRUE(contains(stat.out, "one of: health, speed")) << stat.out;
  const ProcessResult fish = runDeephaul({"tools", "fish", "--help"});
  EXPECT_TRUE(contains(fish.out, "one of: normalSlow")) << fish.out;
  for (const char* tool :
       {"format", "nice", "large", "stat", "stat-table", "boat", "medal", "frozen", "fish"}) {
    const ProcessResult help = runDeephaul({"tools", tool, "--help"});
    EXPECT_EQ(help.status, 0) << tool;
    // The names of the code the numbers come from mean nothing to a designer.
    for (const char* internal : {"FloatExtension", "BuyStatEventEnum", "BoatBalance", "BalanceMedal",
                                 "FishMomementClasses", "ToLargeNumbers", "GetFrozenLvl", "FishProvider"})
      EXPECT_FALSE(contains(help.out, internal)) << tool << " help names " << internal << ":\n" << help.out;
  }
}

}  // namespace
