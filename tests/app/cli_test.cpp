// Runs the built deephaul binary as a player or a script would and checks what it prints.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

ProcessResult runDeephaul(std::vector<std::string> args) {
  args.insert(args.begin(), DEEPHAUL_EXE);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2];
  int errPipe[2];
  EXPECT_EQ(pipe(outPipe), 0);
  EXPECT_EQ(pipe(errPipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  ProcessResult run;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }
  // Both pipes are drained together so that a chatty stream cannot block the child.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, 30'000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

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
