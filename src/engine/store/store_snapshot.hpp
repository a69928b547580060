#pragma once
// Every row of a device store file, read without changing anything: for tools that show a player's
// saved progress. The file is opened read-only (never created, never moved aside, its log never
// folded in), so looking at a save cannot alter it, even while the game runs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/store_value.hpp"

namespace dh {

struct StoreRow {
  std::string key;
  // Empty when the row cannot be read as a store value (unknown kind, a value of another type, an
  // integer beyond 32 bits); `problem` then says why.
  std::optional<StoreValue> value;
  std::string problem;
};

// The rows in key order; none for a file that holds no database yet (empty, or without any table).
// Throws std::runtime_error naming the file when it is missing, cannot be opened or is not a store
// of ours.
[[nodiscard]] std::vector<StoreRow> readStoreSnapshot(const std::filesystem::path& file);

}  // namespace dh
