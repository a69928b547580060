// The baits' and collections' saved texts: the placed baits' list and the collection levels. The
// first byte picks the reader. What a reader keeps must pass its check, and what the writer writes
// must read back the same.
#include <cmath>
#include <string_view>
#include <vector>

#include "ecs/global_variable.hpp"
#include "fuzz_targets.hpp"
#include "game/baits/baits_placed_list.hpp"
#include "game/collections/collection_system.hpp"
#include "game/state/saved_json.hpp"

namespace dh::fuzz {

namespace {

void placedBaits(std::string_view text) {
  static const game::BaitsPlacedList list("BaitsPlacedList", "0123456789abcdef0123456789abcdef", false);
  game::BaitDataList read;
  try {
    read = list.fromText(text);
  } catch (const game::saved_json::FormError&) {
    return;
  }
  static_cast<void>(game::checkBaitList(read));
  for (const game::BaitData& b : read) {
    if (!std::isfinite(b.position.x) || !std::isfinite(b.createTime)) __builtin_trap();
    if (b.type != game::buy_types::ItemType::baitCoinsUp && b.type != game::buy_types::ItemType::baitSpawnUp) __builtin_trap();
  }
  if (!game::checkBaitList(read).empty()) __builtin_trap();
  const std::string written = list.toText(read);
  if (list.fromText(written) != read) __builtin_trap();
}

void collectionLevels(std::string_view text) {
  static const ecs::GlobalVariable<std::vector<std::int32_t>> levels("collectionLevels", "0123456789abcdef0123456789abcdee");
  std::vector<std::int32_t> read;
  try {
    read = levels.fromText(text);
  } catch (const std::exception&) {
    return;
  }
  const std::vector<int> entries = {3, 3, 3, 3, 3};
  static_cast<void>(game::checkCollectionLevels(read, entries));
  if (read.size() != entries.size()) __builtin_trap();
  for (std::size_t i = 0; i < read.size(); ++i)
    if (read[i] < 0 || read[i] > entries[i]) __builtin_trap();
  if (!game::checkCollectionLevels(read, entries).empty()) __builtin_trap();
}

}  // namespace

void fuzzBaits(const std::uint8_t* data, std::size_t size) {
  prepare();
  if (size == 0) return;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0)
    placedBaits(text);
  else
    collectionLevels(text);
}

}  // namespace dh::fuzz
