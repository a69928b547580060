// The bounded JSON reader under every file the game reads, and the short descriptions of its values.
#include "engine/core/json.hpp"

#include <string_view>

#include "fuzz_targets.hpp"

namespace dh::fuzz {

void fuzzJson(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const nlohmann::json value = json::parse(text, "fuzz.json");
    if (json::describe(value).size() > 80) __builtin_trap();  // a description must stay short
    (void)json::shortText(value, 10);
    (void)json::parseOrdered(text, "fuzz.json");
  } catch (const json::ParseError&) {
  }
}

}  // namespace dh::fuzz
