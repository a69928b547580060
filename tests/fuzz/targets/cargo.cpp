// The cargo list's saved text (every fish record). What the writer writes, the reader must read back.
#include <string_view>

#include "fuzz_targets.hpp"
#include "game/state/fish_list_variable.hpp"
#include "game/state/saved_json.hpp"

namespace dh::fuzz {

void fuzzCargo(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const game::FishListVariable cargo("cargo", "0123456789abcdef0123456789abcdef", false);
  game::FishList list;
  try {
    list = cargo.fromText(text);
  } catch (const game::saved_json::FormError&) {
    return;
  }
  const std::string written = cargo.toText(list);
  const game::FishList again = cargo.fromText(written);
  if (cargo.toText(again) != written) __builtin_trap();
}

}  // namespace dh::fuzz
