// The saved texts of the framework's timers: what the reader takes, the writer writes back the same.
#include "game/framework/timers.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_targets.hpp"

namespace dh::fuzz {

namespace {

template <class Variable>
void roundTrip(const Variable& variable, std::string_view text) {
  try {
    const auto value = variable.fromText(text);
    const std::string written = variable.toText(value);
    if (variable.toText(variable.fromText(written)) != written) __builtin_trap();
  } catch (const std::runtime_error&) {
    // Refused: the global keeps its value and the text aside.
  }
}

}  // namespace

void fuzzTimers(const std::uint8_t* data, std::size_t size) {
  prepare();
  if (size == 0) return;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const game::TimerVariable timer("timer", "0123456789abcdef0123456789abcde0");
  static const game::TimerComponentVariable component("component", "0123456789abcdef0123456789abcde1");
  if (data[0] % 2 == 0)
    roundTrip(timer, text);
  else
    roundTrip(component, text);
}

}  // namespace dh::fuzz
