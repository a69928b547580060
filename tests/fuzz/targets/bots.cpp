// The delivery bots' saved list (positions, fish records, the full flag). What the reader keeps
// after its check, the writer writes and the reader reads back the same; a bot record that does not
// read is dropped by the check, never a crash.
#include <string_view>

#include "fuzz_targets.hpp"
#include "game/bots/bot_data_list.hpp"
#include "game/state/saved_json.hpp"

namespace dh::fuzz {

void fuzzBots(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const game::BotDataListVariable bots("savedDeliveryBots", "0123456789abcdef0123456789abcdef", false);
  game::BotDataList list;
  try {
    list = bots.fromText(text);
  } catch (const game::saved_json::FormError&) {
    return;
  }
  (void)game::checkBotData(list);
  for (const game::BotData& b : list)
    if (!b.unreadable.empty()) __builtin_trap();
  const std::string written = bots.toText(list);
  game::BotDataList again = bots.fromText(written);
  if (!game::checkBotData(again).empty() || bots.toText(again) != written) __builtin_trap();
}

}  // namespace dh::fuzz
