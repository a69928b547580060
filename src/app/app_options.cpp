// What every subcommand shares: the options of the whole program, its exit status and its folders.
#include <cstdlib>

#include "app/commands.hpp"

namespace dh::app {

int& exitCode() {
  static int code = 0;
  return code;
}

GlobalOptions& globalOptions() {
  static GlobalOptions options;
  return options;
}

std::filesystem::path dataDirectory() {
  if (!globalOptions().dataDir.empty()) return globalOptions().dataDir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    return std::filesystem::path(xdg) / "deephaul";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".local" / "share" / "deephaul";
  return std::filesystem::current_path() / ".deephaul";
}

std::filesystem::path contentDirectory() {
  if (const char* env = std::getenv("DEEPHAUL_CONTENT"); env != nullptr && *env != '\0') return env;
  return DEEPHAUL_CONTENT_DIR;
}

}  // namespace dh::app
