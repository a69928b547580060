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
  if (line.rfind(prefix, 0) != 0 || line.empty() || line.back() != '\n') return false;
  const std::string version = line.substr(prefix.size(), line.size() - prefix.size() - 1);
  int dots = 0;
  bool digitBefore = false;
  for (char c : version) {
    if (c == '.') {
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
  for (const char* command : {"play", "sim", "tools", "version", "--culture", "--data-dir"})
    EXPECT_NE(run.out.find(command), std::string::npos) << command << " missing from:\n" << run.out;
}

TEST(Cli, AWrongOptionFailsWithStatusTwoAndOneLine) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--no-such-option"}, {"version", "--bogus"}, {"no-such-command"}}) {
    const ProcessResult run = runDeephaul(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_EQ(run.err.rfind("deephaul: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Cli, CultureOptionAcceptsKnownNamesAndRefusesOthers) {
  const ProcessResult good = runDeephaul({"--culture", "de-DE", "version"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out.rfind("deephaul ", 0), 0u);

  const ProcessResult bad = runDeephaul({"--culture", "xx-NOPE", "version"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(lineCount(bad.err), 1u) << bad.err;
  EXPECT_NE(bad.err.find("unknown culture \"xx-NOPE\""), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "") << "the command must not run with a refused culture";
}

}  // namespace
