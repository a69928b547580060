// Runs the built deephaul binary as a player or a script would and checks what it prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process.hpp"

namespace {

using dh::test::ProcessResult;
using dh::test::runDeephaul;

// "deephaul 1.2.3\n"
bool isVersionLine(const std::string& line) {
  const std::string prefix = "deephaul ";
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  if (line.rfind(prefix, 0) != 0 || line.empty() || line.back() != '\n') return false;
  // Cuts off the prefix and the newline: "deephaul 1.2.3\n" has 15 characters, less 9 and 1 leaves
  // the 5 of "1.2.3". An extra line would leave a newline inside the version, which the loop
  // refuses.
  const std::string version = line.substr(prefix.size(), line.size() - prefix.size() - 1);
  int dots = 0;
  bool digitBefore = false;
  for (char c : version) {
    if (c == '.') {
      // A dot needs a digit just before it, so ".2.3" and "1..3" fail.
      if (!digitBefore) return false;
      ++dots;
      digitBefore = false;
    } else if (c >= '0' && c <= '9') {
      digitBefore = true;
    } else {
      return false;
    }
  }
  return dots == 2 && digitBefore;
}

// Counts line ends, so a last line without a newline is left out: "a\nb" gives 1.
std::size_t lineCount(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

TEST(Cli, VersionPrintsOneLineAndSucceeds) {
  const ProcessResult run = runDeephaul({"version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(isVersionLine(run.out)) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(Cli, HelpListsTheCommandsAndSucceeds) {
  const ProcessResult run = runDeephaul({"--help"});
  EXPECT_EQ(run.status, 0);
  // Only the presence of each word is checked, so the help's order and layout may change freely.
  for (const char* command : {"play", "sim", "tools", "version", "--culture", "--data-dir"})
    EXPECT_NE(run.out.find(command), std::string::npos) << command << " missing from:\n" << run.out;
}

TEST(Cli, AWrongOptionFailsWithStatusTwoAndOneLine) {
  // The three cases are an unknown option before a command, one after a known command, and an
  // unknown command. The first element spells out its type because the list's type cannot be
  // deduced from bare braces.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--no-such-option"}, {"version", "--bogus"}, {"no-such-command"}}) {
    const ProcessResult run = runDeephaul(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    // Together with the count of one, a newline at the end means a single, complete line with
    // nothing after it.
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_EQ(run.err.rfind("deephaul: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Cli, CultureOptionAcceptsKnownNamesAndRefusesOthers) {
  // The option stands before the command, so it is tested as an option of the program and not of
  // version.
  const ProcessResult good = runDeephaul({"--culture", "de-DE", "version"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out.rfind("deephaul ", 0), 0u);

  const ProcessResult bad = runDeephaul({"--culture", "xx-NOPE", "version"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(lineCount(bad.err), 1u) << bad.err;
  EXPECT_NE(bad.err.find("unknown culture \"xx-NOPE\""), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "") << "the command must not run with a refused culture";
}

TEST(Cli, HelpNamesTheDefaultFoldersAndTheEnvironment) {
  const ProcessResult run = runDeephaul({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* part : {"$XDG_DATA_HOME/deephaul", "~/.local/share/deephaul", "DEEPHAUL_CONTENT",
                           "DEEPHAUL_RENDER_DRIVER", "DEEPHAUL_LOG=debug"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part << " missing from:\n" << run.out;
  const ProcessResult tools = runDeephaul({"tools", "--help"});
  for (const char* part : {"content check", "sea map", "saved progress"})
    EXPECT_NE(tools.out.find(part), std::string::npos) << part << " missing from:\n" << tools.out;
  // Ranges in words, not CLI11's validator names; the playtest's default length is given.
  const ProcessResult sim = runDeephaul({"sim", "--help"});
  // This checks for absence, while the loop below makes sure the ranges are still stated in words.
  EXPECT_EQ(sim.out.find(":NONNEGATIVE"), std::string::npos) << sim.out;
  for (const char* part : {"from 0 to 1024", "from 0 to 2^64 - 1", "default with --playtest: 600", "(the year 1)"})
    EXPECT_NE(sim.out.find(part), std::string::npos) << part << " missing from:\n" << sim.out;
}

// The default log holds what a player needs; the game's own trace lines wait for DEEPHAUL_LOG=debug.
TEST(Cli, TheGamesTraceLinesAreLeftOutOfTheDefaultLog) {
  // Both runs share these arguments and differ in the DEEPHAUL_LOG entry, so a difference in trace
  // lines comes from the log level. With --no-save the first run leaves no progress for the
  // second.
  const std::vector<std::string> run = {"sim", "--no-save", "--frames", "120"};
  const ProcessResult quiet = runDeephaul(run, {"DEEPHAUL_LOG"});
  // A fatal check, since the searches for absent text below would also pass on a run that failed
  // before logging.
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  for (const char* trace : {"Currency = Money", "fishEntity = ", "English", "Deutsch", "LVLUP"})
    EXPECT_EQ(quiet.err.find(trace), std::string::npos) << trace << " in the default log:\n" << quiet.err;
  // The limit also catches chatter that the list of trace texts does not name.
  EXPECT_LE(lineCount(quiet.err), 1u) << quiet.err;

  // The second run shows that the trace lines still exist under these texts; without it, a
  // reworded line would let the quiet check pass for nothing.
  const ProcessResult traced = runDeephaul(run, {"DEEPHAUL_LOG=debug"});
  ASSERT_EQ(traced.status, 0) << traced.err;
  for (const char* trace : {"[debug] Currency = Money", "[debug] fishEntity = ", "[debug] English"})
    EXPECT_NE(traced.err.find(trace), std::string::npos) << trace << " missing with DEEPHAUL_LOG=debug:\n"
                                                         << traced.err;

  // /dev/null is not a folder, so no picture can be written there. Just the log text is checked,
  // and the status is left alone.
  const ProcessResult map = runDeephaul({"tools", "map", "/dev/null/x.png"}, {"DEEPHAUL_LOG"});
  EXPECT_EQ(map.err.find("Deutsch"), std::string::npos) << map.err;
}

// What the rules just did (a structure entered, the minute of play; the interstitial pacer's tries in
// the ads' tests) is trace too: a played stretch logs it only at the debug level.
TEST(Cli, ThePlayedRulesTraceLinesWaitForTheDebugLevel) {
  // The fixed seed makes both runs play the same stretch, so an event traced in one also happens
  // in the other.
  const std::vector<std::string> run = {"sim", "--playtest", "--no-save", "--seconds", "150", "--seed", "1"};
  const ProcessResult quiet = runDeephaul(run, {"DEEPHAUL_LOG"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  const ProcessResult traced = runDeephaul(run, {"DEEPHAUL_LOG=debug"});
  ASSERT_EQ(traced.status, 0) << traced.err;
  for (const char* trace : {"<color=blue>PlayTime: ", "structure Bank entered"}) {
    // The quiet log is searched for the bare text, so the line is caught under whatever level tag;
    // the traced log must have it right after "[debug] ".
    EXPECT_EQ(quiet.err.find(trace), std::string::npos) << trace << " in the default log:\n" << quiet.err;
    EXPECT_NE(traced.err.find(std::string("[debug] ") + trace), std::string::npos)
        << trace << " missing with DEEPHAUL_LOG=debug:\n" << traced.err;
  }
}

}  // namespace
