// The rendering tests need a display. Without one the program runs itself again under `xvfb-run`
// (a private X server that goes away with the tests); without xvfb-run either, the tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The system's D-Bus library, which SDL's video start-up loads, keeps a buffer until exit; it is not
// ours (the tests that open a window in this process would fail the leak check for it).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  if (!listing && !haveDisplay() && std::getenv("DEEPHAUL_UNDER_XVFB") == nullptr &&
      std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
    setenv("DEEPHAUL_UNDER_XVFB", "1", 1);
    // Parallel test processes each start a server; spreading the first number tried keeps them
    // from racing for the same one.
    const std::string first = std::to_string(100 + getpid() % 800);
    std::vector<std::string> args = {"xvfb-run", "-a", "-n",
                                     first,      "-s", "-screen 0 1280x720x24 -nolisten tcp"};
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    execvp("xvfb-run", raw.data());
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
