// The command line as people type it: values out of range, non-finite numbers, names in the wrong
// case, options after the subcommand, and a machine without a display. Every refusal is one line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/process.hpp"

namespace {

namespace fs = std::filesystem;
using dh::test::ProcessResult;
using dh::test::runDeephaul;

// Counts newline characters, not lines of text: "a\nb" gives 1 and "a" gives 0. A count of 1 on
// stderr therefore also demands that the message ends with a newline.
std::size_t lineCount(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Owns a fresh, uniquely named folder for as long as the object lives. Declare it ahead of the
// runs that use it, because the folder and its contents go when the object leaves scope.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the unique name over the six X characters in place, so the pattern has to be
    // a modifiable string that ends with them. The path is stored after the call, once the real
    // name is known.
    std::string pattern = (fs::temp_directory_path() / "deephaul-options-XXXXXX").string();
    // Throwing from the constructor means the destructor does not run, so there is no attempt to
    // remove a folder that was never made.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    dir_ = pattern;
  }
  // A copy would hold the same path, and whichever object died first would delete the folder under
  // the other. Declaring the copy operations also keeps the compiler from supplying moves.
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
  // The joined command line goes into the trace, so a failure inside one of the callers' loops
  // tells which arguments caused it. An empty argument shows up as two spaces in a row.
  std::string shown;
  for (const std::string& a : args) shown += a + " ";
  SCOPED_TRACE(shown);
  const ProcessResult run = runDeephaul(args, environment);
  // These checks are EXPECT rather than ASSERT, so one bad refusal reports its status, line count,
  // prefix, length and wording together.
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(lineCount(run.err), 1u) << run.err;
  // Searching backwards from position 0 can match at the very start and nowhere else, which makes
  // this a prefix test.
  EXPECT_EQ(run.err.rfind("deephaul: ", 0), 0u) << run.err;
  // The bound is exclusive and counts the newline: with the default of 200 a message may have 199
  // bytes. Paths echoed in a message count too, and callers whose refusals list valid names pass a
  // larger limit.
  EXPECT_LT(run.err.size(), longest) << "a refusal is a short line: " << run.err;
  EXPECT_TRUE(contains(run.err, part)) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(AdsOption, OnlyNoneOrLocalIsTaken) {
  // Two commands by three values make six runs. "Local" differs from a valid value by its capital
  // alone, so case matters here, unlike the stat and fish class names of the tools.
  for (const char* command : {"sim", "play"})
    for (const char* value : {"Local", "admob", "none,local"})
      expectUsageError({command, "--ads", value}, "--ads must be none or local");
}

TEST(SimOptions, NonFiniteAndOutOfRangeDurationsAreRefused) {
  // NaN compares false with both limits, so a check of the form "below 0 or above the maximum"
  // would let it through. 1e18 and 1e300 are finite but far too large, and 10000001 is one past
  // the end.
  for (const char* seconds : {"nan", "inf", "-inf", "1e300", "1e18", "-1", "10000001"})
    expectUsageError({"sim", "--no-save", "--seconds", seconds},
                     "--seconds must be a number from 0 to 10000000");
  // The last value has 20 digits and is greater than the largest unsigned 64-bit integer, so it
  // cannot even be held as a number. It must still get the ordinary range message.
  for (const char* frames : {"-1", "1000000001", "99999999999999999999"})
    expectUsageError({"sim", "--no-save", "--frames", frames},
                     "--frames must be a whole number from 0 to 1000000000");
  // Both values are valid on their own, so the refusal can come from nothing but the combination.
  expectUsageError({"sim", "--no-save", "--frames", "5", "--seconds", "1"}, "not both");
}

TEST(SimOptions, ZeroStartsUpAndRunsNoFrameAsTheHelpSays) {
  for (const char* option : {"--frames", "--seconds"}) {
    const ProcessResult run = runDeephaul({"sim", "--no-save", option, "0"});
    EXPECT_EQ(run.status, 0) << option << ": " << run.err;
    // The newline in the expected text closes the number, and the position 0 requires this to be
    // the first line of stdout. The run of spaces is part of the comparison.
    EXPECT_EQ(run.out.rfind("frames        0\n", 0), 0u) << option << ":\n" << run.out;
  }
  // Half a second gives 30 frames, so a simulated second is 60 frames. This also shows that a
  // fraction is not rounded down to the zero case above.
  const ProcessResult small = runDeephaul({"sim", "--no-save", "--seconds", "0.5"});
  EXPECT_EQ(small.out.rfind("frames        30\n", 0), 0u) << small.out;
  const ProcessResult help = runDeephaul({"sim", "--help"});
  EXPECT_TRUE(contains(help.out, "0: start up and stop before the first frame")) << help.out;
}

TEST(PlayOptions, BadFramesAndRenderersAreRefusedBeforeAnyWindow) {
  // Zero is refused here although sim accepts it: play needs at least one frame.
  expectUsageError({"play", "--frames", "0"}, "--frames must be 1 or more");
  expectUsageError({"play", "--frames", "-3"}, "--frames must be 1 or more");
  expectUsageError({"play", "--frames", "1", "--renderer", "bogus"},
                   "unknown render driver \"bogus\" (one of: ");
  // The bad name comes from the environment this time, and the message has to start with the
  // variable's name so the user knows where to look. The arguments themselves are valid.
  expectUsageError({"play", "--frames", "1"}, "DEEPHAUL_RENDER_DRIVER: unknown render driver \"nope\"",
                   {"DEEPHAUL_RENDER_DRIVER=nope"});
}

TEST(PlayOptions, AFolderGivenAsTheInputScriptIsNamed) {
  const TempFolder folder;
  // The path exists, so this is not the missing-file case: the message must give the folder's own
  // path and say what it is.
  expectUsageError({"play", "--input", folder.path().string()}, folder.path().string() + ": is a folder");
}

TEST(PlayOptions, WithoutADisplayTheInvisibleDriversAreRefusedUnlessAskedFor) {
  // One folder serves as both the save folder and the session's runtime folder, so neither run
  // needs anything from the real login.
  const TempFolder data;
  // A session's runtime folder, as a login gives one (without it the Wayland library adds a line).
  const std::string runtime = "XDG_RUNTIME_DIR=" + data.path().string();
  const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", runtime};
  // The limit of two frames would end the run soon if a window did open.
  const ProcessResult run =
      runDeephaul({"--data-dir", data.path().string(), "play", "--frames", "2"}, noDisplay);
  // Status 1 marks a run that failed on this machine, as opposed to 2 for a wrong command line.
  // That is why expectUsageError is not used here.
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(lineCount(run.err), 1u) << run.err;
  EXPECT_TRUE(contains(run.err, "deephaul: no display to open a window on")) << run.err;
  EXPECT_TRUE(contains(run.err, "try `deephaul sim`")) << run.err;

  // Asked for by name, the dummy driver is used (a scripted run on a build machine).
  const ProcessResult asked = runDeephaul({"play", "--frames", "2", "--renderer", "software"},
                                          {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy", runtime});
  EXPECT_EQ(asked.status, 0) << asked.err;
}

// Without a session's runtime folder either, nothing but our own line reaches the console (the
// Wayland library would add an error line of its own if it were asked to look for a compositor).
TEST(PlayOptions, WithoutADisplayOrARuntimeFolderOnlyOurOwnLineIsPrinted) {
  const TempFolder data;
  // No --frames is given, so nothing but the refusal is there to end this run.
  const ProcessResult run = runDeephaul({"--data-dir", data.path().string(), "play"},
                                        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(lineCount(run.err), 1u) << run.err;
  // Together with the count of one line, the prefix test leaves no room for a library's message
  // before ours.
  EXPECT_EQ(run.err.rfind("deephaul: no display to open a window on", 0), 0u) << run.err;
}

// A screenshot is what a scripted run is for: one that cannot be written fails the run.
TEST(PlayOptions, AScreenshotThatCannotBeWrittenFailsTheRunWithOneLine) {
  // On Linux, each write to /dev/full fails as if the disk were full, which gives a repeatable
  // write error without filling a real disk.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  const TempFolder folder;
  const fs::path script = folder.path() / "shot.txt";
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before the program reads it. Its quit line ends the second run, which has no
  // --frames.
  std::ofstream(script) << "at 2 screenshot /dev/full\nat 3 quit\n";
  const std::vector<std::string> dummy = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy",
                                          "XDG_RUNTIME_DIR=" + folder.path().string()};
  // The screenshot is asked for once by option and once by script, and both routes must fail
  // alike. Element 3 is "--frames" in the first list and "--input" in the second, which is how the
  // status message below tells them apart.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"play", "--renderer", "software", "--frames", "3", "--screenshot", "/dev/full"},
        std::vector<std::string>{"play", "--renderer", "software", "--input", script.string()}}) {
    const ProcessResult run = runDeephaul(args, dummy);
    EXPECT_EQ(run.status, 1) << args[3] << ": " << run.err;
    EXPECT_TRUE(contains(run.err,
                         "deephaul: cannot save the screenshot: /dev/full: cannot write the PNG file (No space "
                         "left on device)\n"))
        << run.err;
  }
  // The same run to a place that can be written succeeds, so the failure above is the disk's.
  const fs::path shot = folder.path() / "ok.png";
  const ProcessResult ok = runDeephaul(
      {"play", "--renderer", "software", "--frames", "3", "--screenshot", shot.string()}, dummy);
  EXPECT_EQ(ok.status, 0) << ok.err;
  // An empty file or a bare frame of a PNG would not pass: the signature, header chunk and end
  // chunk take 45 bytes together. file_size throws if the file is missing.
  EXPECT_GT(fs::file_size(shot), 100u);
}

TEST(ProgramOptions, DataDirIsTakenBeforeOrAfterTheSubcommand) {
  for (const bool after : {false, true}) {
    // The folder is made anew on each pass; otherwise the store.db left by the first order would
    // satisfy the check for the second.
    const TempFolder data;
    // This subfolder does not exist yet, so the run has to create it as well as find the option.
    // --no-save is left out because the store is the evidence.
    const std::string dir = (data.path() / "saves").string();
    const ProcessResult run = after ? runDeephaul({"sim", "--frames", "1", "--data-dir", dir})
                                    : runDeephaul({"--data-dir", dir, "sim", "--frames", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(fs::path(dir) / "store.db")) << (after ? "after" : "before");
  }
}

TEST(ToolOptions, NonFiniteNumbersAreRefusedByEveryToolAlike) {
  // 1e39 is finite as a double but beyond the largest float, about 3.4e38, and is expected to be
  // refused like infinity. "-inf" and "-nan" begin with a dash and must still be read as values,
  // not as unknown options.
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
  // Text that is no number at all gets different wording from a number that is not finite.
  expectUsageError({"tools", "format", "abc"}, "\"abc\" is not a number");
}

TEST(ToolOptions, NegativeNumbersAreValuesNotOptions) {
  // The first element spells out std::pair so the list's element type can be deduced. The second
  // case also shows that the output is normalised: "-.5" comes back as "-0.5".
  for (const auto& [text, shown] : {std::pair{"-1.5", "-1.5\n"}, {"-.5", "-0.5\n"}}) {
    // The culture is named because the expected text has a decimal point, which other cultures
    // write differently.
    const ProcessResult run = runDeephaul({"--culture", "en-US", "tools", "format", text});
    EXPECT_EQ(run.status, 0) << text << ": " << run.err;
    EXPECT_EQ(run.out, shown) << text;
  }
}

TEST(ToolOptions, NamesIgnoreCaseAndAnUnknownNameListsTheValidOnes) {
  // The lower-case run supplies the expected output for the capitalised one, so no stat value is
  // written here and a balance change does not break the test.
  const ProcessResult exact = runDeephaul({"tools", "stat", "speed", "3"});
  const ProcessResult capital = runDeephaul({"tools", "stat", "Speed", "3"});
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(capital.status, 0) << capital.err;
  EXPECT_EQ(capital.out, exact.out);

  // The lists make these the longest refusals.
  expectUsageError({"tools", "stat", "Bogus", "3"}, "unknown stat \"Bogus\" (one of: health, speed,", {},
                   400);
  // The empty braces stand for the environment and are there to reach the length limit, the last
  // parameter. The match stops after two class names, so adding names at the end of the list is
  // harmless.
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
    // Help is asked of each tool separately, so an internal name in a single tool's text is
    // reported with that tool.
    const ProcessResult help = runDeephaul({"tools", tool, "--help"});
    EXPECT_EQ(help.status, 0) << tool;
    // The names of the code the numbers come from mean nothing to a designer.
    for (const char* internal : {"FloatExtension", "BuyStatEventEnum", "BoatBalance", "BalanceMedal",
                                 "FishMomementClasses", "ToLargeNumbers", "GetFrozenLvl", "FishProvider"})
      EXPECT_FALSE(contains(help.out, internal)) << tool << " help names " << internal << ":\n" << help.out;
  }
}

}  // namespace

namespace {

// Every refusal names the option and its range, whatever is wrong with the text.
TEST(ProgramOptions, NumbersOutsideTheirRangeOrNotPlainDecimalAreRefused) {
  // One command line and the text its refusal must contain. Where the full range is already
  // checked by another row, the part may be just the beginning of the message.
  struct Case {
    std::vector<std::string> args;
    std::string part;
  };
  // The upper end is 2^64 - 1. Of the rows using it, 18446744073709551616 is one too many, and
  // "-1" matters because C's strtoull would turn it into exactly this maximum instead of failing.
  const std::string seedRange = "--seed must be a whole number from 0 to 18446744073709551615";
  // Both ends are included: they are the first second of year 1 and the last second of year 9999.
  const std::string clockRange = "--start-time must be seconds since 1970 from -62135596800 to 253402300799";
  // Empty text and "0x10" are tried on several options because the C parsers can read them as 0
  // and 16. Limits are approached from outside where possible: a tier of 0 and of 4 for the range
  // 1 to 3, a map size of 199 for a minimum of 200.
  const std::vector<Case> cases = {
      {{"sim", "--no-save", "--seed", "-1"}, seedRange},
      {{"sim", "--no-save", "--seed", "18446744073709551616"}, seedRange},
      {{"sim", "--no-save", "--seed", "99999999999999999999999"}, seedRange},
      {{"sim", "--no-save", "--seed", ""}, seedRange},
      {{"sim", "--no-save", "--seed", "0x10"}, seedRange},
      {{"sim", "--no-save", "--frames", ""}, "--frames must be a whole number from 0 to 1000000000"},
      {{"sim", "--no-save", "--frames", "0x10"}, "--frames must be a whole number from 0 to 1000000000"},
      {{"sim", "--no-save", "--frames", "1e3"}, "--frames must be a whole number from 0 to 1000000000"},
      {{"sim", "--no-save", "--seconds", ""}, "--seconds must be a number from 0 to 10000000"},
      {{"sim", "--no-save", "--seconds", "0x10"}, "--seconds must be a number from 0 to 10000000"},
      {{"sim", "--no-save", "--workers", "-1"}, "--workers must be a whole number from 0 to 1024"},
      {{"sim", "--no-save", "--workers", "100000"}, "--workers must be a whole number from 0 to 1024"},
      {{"sim", "--no-save", "--start-time", "nan"}, clockRange},
      {{"sim", "--no-save", "--start-time", "inf"}, clockRange},
      {{"sim", "--no-save", "--start-time", "1e300"}, clockRange},
      {{"sim", "--no-save", "--start-time", "-62135596801"}, clockRange},  // a second before the year 1
      {{"sim", "--no-save", "--start-time", "253402300800"}, clockRange},  // the year 10000
      {{"play", "--frames", "0x10"}, "--frames must be 1 or more"},
      {{"play", "--frames", ""}, "--frames must be 1 or more"},
      {{"tools", "map", "m.png", "--size", "199"}, "--size must be 200 to 8192 pixels"},
      {{"tools", "stat", "health", "-2"}, "level: -2 is outside the range: a whole number from 0 to 10000"},
      {{"tools", "stat", "health", "10001"}, "from 0 to 10000"},
      {{"tools", "stat-table", "health", "--from", "-1"}, "--from: -1 is outside the range"},
      {{"tools", "boat", "StorageValue", "-1"}, "level: -1 is outside the range"},
      {{"tools", "boat", "StorageValue", "1", "--boat", "-1"}, "--boat: -1 is outside the range"},
      {{"tools", "medal", "CargoValue", "1", "4"}, "tier: 4 is outside the range: a whole number from 1 to 3"},
      {{"tools", "medal", "CargoValue", "1", "0"}, "tier: 0 is outside the range"},
      {{"tools", "frozen", "2"}, "fraction: 2 is outside the range: a number from 0 to 1"},
      {{"tools", "frozen", "-0.1"}, "fraction: -0.1 is outside the range"},
      {{"tools", "fish", "--level", "-1", "--class", "normalSlow"}, "--level: -1 is outside the range"},
      {{"tools", "fish", "--level", "1", "--class", "normalSlow", "--hp-koef", "-1"},
       "--hp-koef: -1 is outside the range: a number from 0.001 to 1000"},
      {{"tools", "fish", "--level", "1", "--class", "normalSlow", "--hp-koef", "0"}, "--hp-koef: 0 is outside"},
      {{"tools", "fish", "--level", "1", "--class", "normalSlow", "--money-koef", "-1"},
       "--money-koef: -1 is outside the range"},
      {{"tools", "fish", "--level", "1", "--class", "normalSlow", "--caviar", "-1"}, "--caviar: -1 is outside"},
  };
  for (const Case& c : cases) expectUsageError(c.args, c.part);
}

TEST(ProgramOptions, TheEndsOfEachRangeAreAccepted) {
  const std::vector<std::vector<std::string>> calls = {
      {"sim", "--no-save", "--frames", "1", "--seed", "18446744073709551615"},
      {"sim", "--no-save", "--frames", "1", "--seed", "0"},
      {"sim", "--no-save", "--frames", "1", "--start-time", "-62135596800"},
      {"sim", "--no-save", "--frames", "1", "--start-time", "253402300000"},
      {"sim", "--no-save", "--frames", "1", "--workers", "1"},
      {"tools", "stat", "health", "0"},
      {"tools", "stat", "health", "10000"},
      {"tools", "medal", "CargoValue", "0", "1"},
      {"tools", "medal", "CargoValue", "0", "3"},
      {"tools", "frozen", "0"},
      {"tools", "frozen", "1"},
      {"tools", "fish", "--level", "0", "--class", "normalSlow", "--money-koef", "0"},
  };
  for (const auto& call : calls) {
    const ProcessResult run = runDeephaul(call);
    // The message reads the first two elements and the last, so a call added to the list needs at
    // least two.
    EXPECT_EQ(run.status, 0) << call[0] << " " << call[1] << " " << call.back() << ": " << run.err;
  }
  // A seed is one run of its own: the two ends of the range do not play alike.
  const ProcessResult low = runDeephaul({"sim", "--no-save", "--frames", "120", "--seed", "0"});
  const ProcessResult high =
      runDeephaul({"sim", "--no-save", "--frames", "120", "--seed", "18446744073709551615"});
  // Takes 30 characters from the start of "fish state". Without that text, find gives npos and
  // substr throws, so both outputs are asserted to contain it before the lambda is called.
  const auto fishLine = [](const std::string& out) { return out.substr(out.find("fish state")).substr(0, 30); };
  ASSERT_NE(low.out.find("fish state"), std::string::npos) << low.out;
  ASSERT_NE(high.out.find("fish state"), std::string::npos) << high.out;
  // If the seed were ignored, or both ends were reduced to one value, the two runs would print the
  // same text here.
  EXPECT_NE(fishLine(low.out), fishLine(high.out));
}

TEST(ProgramOptions, EmptyPathsAreRefusedBeforeAnythingRuns) {
  const TempFolder home;
  // An empty --data-dir would have been the home folder's saves.
  const std::vector<std::string> env = {"HOME=" + home.path().string(), "XDG_DATA_HOME"};
  // The empty value comes in two spellings, as a separate argument and as "--data-dir=" with
  // nothing after it. Each call holds exactly one empty value, which the search for the option's
  // name below relies on.
  const std::vector<std::vector<std::string>> calls = {
      {"--data-dir", "", "sim", "--frames", "1"},
      {"sim", "--frames", "1", "--data-dir", ""},
      {"sim", "--frames", "1", "--content", ""},
      {"play", "--input", ""},
      {"play", "--frames", "2", "--screenshot", ""},
      {"sim", "--playtest", "--seconds", "1", "--report", ""},
      {"sim", "--playtest", "--seconds", "1", "--chart", ""},
      {"tools", "save", "--data-dir", ""},
      {"tools", "save", "--content", ""},
      {"tools", "map", "m.png", "--content", ""},
      {"tools", "content", "check", ""},
      {"--data-dir=", "sim", "--frames", "1"},
      {"sim", "--frames", "1", "--data-dir="},
  };
  for (const auto& call : calls) {
    std::string option;
    for (std::size_t i = 0; i < call.size(); ++i) {
      // The argument before the empty one is the option's name: in {"play", "--input", ""} the
      // match is at index 1. The size test comes first so the last index does not read past the
      // end.
      if (i + 1 < call.size() && call[i + 1].empty()) option = call[i];
      // For the joined spelling the name is the text without its equals sign, so "--data-dir="
      // becomes "--data-dir".
      if (call[i].ends_with('=')) option = call[i].substr(0, call[i].size() - 1);
    }
    // In "tools content check" the empty text is a positional argument, so the word found is
    // "check" and the message calls it the content folder. The parentheses are needed because +
    // binds tighter than the conditional.
    expectUsageError(call, (option == "check" ? "the content folder" : option) + " is empty", env);
  }
  // With XDG_DATA_HOME not set, the usual place for user data is .local/share under HOME, so a run
  // that fell back to the default would leave .local behind.
  EXPECT_FALSE(fs::exists(home.path() / ".local")) << "a refused run wrote into the home data folder";
}

TEST(ProgramOptions, AContentFolderAskedForByNameMustBeThere) {
  // The data folder exists, which leaves the content path as the one thing wrong with the command.
  const TempFolder data;
  expectUsageError({"tools", "save", "--data-dir", data.path().string(), "--content", "/nonexistent"},
                   "no content folder at /nonexistent");
}

}  // namespace
