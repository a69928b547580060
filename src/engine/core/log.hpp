#pragma once
// The engine log: three levels, as the game uses them. Colour tags such as <color=#ff0000> stay in
// the text; log lines are diagnostics and never reach the player.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dh::log {

// `debug` is the game's own trace (what it set up, what a rule just did): kept out of the console
// unless DEEPHAUL_LOG=debug asks for it, so that the default log holds what a player needs.
enum class Level { debug, message, warning, error };

void write(Level level, std::string_view text);

inline void debug(std::string_view text) {
  write(Level::debug, text);
}

inline void message(std::string_view text) {
  write(Level::message, text);
}
inline void warning(std::string_view text) {
  write(Level::warning, text);
}
inline void error(std::string_view text) {
  write(Level::error, text);
}

template <class... Args>
void debug(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::debug, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void message(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::message, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void warning(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::error, fmt::format(f, std::forward<Args>(args)...));
}

// Lowest level that reaches the console (stderr); everything still reaches captures.
void setConsoleLevel(Level level);
// Nothing reaches the console (fuzzing: millions of inputs, each with its error); captures still see all.
void silenceConsole();

struct Line {
  Level level;
  std::string text;
};

// Records every line written while it is alive (tests, the headless summary). Captures nest.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  [[nodiscard]] const std::vector<Line>& lines() const { return lines_; }
  [[nodiscard]] bool contains(Level level, std::string_view part) const;
  [[nodiscard]] std::size_t count(Level level) const;
  void clear() { lines_.clear(); }

 private:
  friend void write(Level, std::string_view);
  std::vector<Line> lines_;
  Capture* outer_;
};

}  // namespace dh::log
