#include "render/bench_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/window.hpp"

namespace dh::bench {

namespace {

// The virtual display this process started, stopped when the process ends.
struct OwnDisplay {
  pid_t pid = -1;
  ~OwnDisplay() { stop(); }
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

OwnDisplay& ownDisplay() {
  static OwnDisplay display;
  return display;
}

// Starts `Xvfb -displayfd` and points DISPLAY at it; false with the reason when it does not start.
bool startXvfb(std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "cannot make a pipe for Xvfb";
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    *why = "cannot start Xvfb";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    // -noreset: the server stays as it is when a benchmark closes its last window.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Xvfb writes the display number and a line break once it accepts clients.
  while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char buffer[16];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    *why = "Xvfb did not start (is it installed?)";
    return false;
  }
  ownDisplay().pid = pid;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  return true;
}

}  // namespace

bool ensureDisplay(std::string* why) {
  std::string reason;
  if (platform::displayAvailable(&reason)) return true;
  // A display of our own that stopped answering is replaced like a missing one.
  ownDisplay().stop();
  std::fprintf(stderr, "render benchmarks: no display to draw on (%s); starting a virtual display\n",
               reason.c_str());
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!startXvfb(&reason)) continue;
    if (platform::displayAvailable(&reason)) return true;
    ownDisplay().stop();
  }
  *why = reason;
  return false;
}

}  // namespace dh::bench
