/*
 * Sends log text to the live captures and then to a coloured stderr logger; only the logger
 * filters by level. The captures form a linked list: a constructor puts its capture at the head,
 * the destructor restores the one before, and write() walks from the innermost outwards. The
 * logger is built at its first use and shared from then on.
 */
#include "engine/core/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string_view>

namespace dh::log {
namespace {

Capture* innermost = nullptr;

spdlog::logger& logger() {
  static std::shared_ptr<spdlog::logger> instance = [] {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto made = std::make_shared<spdlog::logger>("deephaul", sink);
    made->set_pattern("%^[%l]%$ %v");
    const char* asked = std::getenv("DEEPHAUL_LOG");
    // Only the exact text "debug" lowers the level; an unset variable or another text gives info.
    // A later setConsoleLevel() replaces this choice.
    made->set_level(asked != nullptr && std::string_view(asked) == "debug" ? spdlog::level::debug
                                                                          : spdlog::level::info);
    return made;
  }();
  return *instance;
}

spdlog::level::level_enum toSpd(Level level) {
  switch (level) {
    case Level::debug:
      return spdlog::level::debug;
    case Level::message:
      return spdlog::level::info;
    case Level::warning:
      return spdlog::level::warn;
    case Level::error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void write(Level level, std::string_view text) {
  for (Capture* c = innermost; c != nullptr; c = c->outer_) c->lines_.push_back({level, std::string(text)});
  // The text goes in as an argument of "{}", so braces inside it print as they stand instead of
  // being read as a format string.
  logger().log(toSpd(level), "{}", text);
}

void setConsoleLevel(Level level) {
  logger().set_level(toSpd(level));
}

void silenceConsole() {
  logger().set_level(spdlog::level::off);
}

Capture::Capture() : outer_(innermost) {
  innermost = this;
}

Capture::~Capture() {
  // Captures are scoped, so the innermost one is always the one that goes away.
  innermost = outer_;
}

bool Capture::contains(Level level, std::string_view part) const {
  for (const Line& line : lines_)
    if (line.level == level && line.text.find(part) != std::string::npos) return true;
  return false;
}

std::size_t Capture::count(Level level) const {
  std::size_t n = 0;
  for (const Line& line : lines_) n += line.level == level ? 1 : 0;
  return n;
}

}  // namespace dh::log
