#pragma once
// What the game may ask of the device's key-value store: integer, float and text values under
// string keys. Reads come from memory; writes change memory at once and are kept, all or nothing, by
// commit(): a kill of the game at any moment keeps the last commit. A store on disk makes its commits
// survive a power cut too every few seconds and on sync().
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/store_value.hpp"

namespace dh {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  [[nodiscard]] virtual bool hasKey(std::string_view key) const = 0;
  // A value stored with another type reads as `fallback` (and the store logs a warning).
  [[nodiscard]] virtual std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const = 0;
  [[nodiscard]] virtual float getFloat(std::string_view key, float fallback = 0.0f) const = 0;
  [[nodiscard]] virtual std::string getString(std::string_view key, std::string_view fallback = {}) const = 0;
  // The value under `key` as it is held, of whichever kind; nothing when absent. Logs nothing: the
  // checked readers use it to see what they were given before they judge it.
  [[nodiscard]] virtual std::optional<StoreValue> value(std::string_view key) const = 0;
  // Every key held now, in no particular order (starting over keeps some of them).
  [[nodiscard]] virtual std::vector<std::string> keys() const = 0;

  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  // Writes `value` with its own kind (a copy of what value() returned keeps the original's kind).
  void setValue(std::string_view key, const StoreValue& value);
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;

  // Whether anything changed since the last commit.
  [[nodiscard]] virtual bool dirty() const = 0;
  // Keeps every change since the last commit, all or nothing: after it returns, a kill of the game
  // loses none of it. Nothing is written when nothing changed.
  virtual void commit() = 0;
  // The frame loop's call at the end of every frame: commits when anything changed; a store on disk
  // also syncs what it committed when its sync is due, in a frame that changed nothing as well.
  virtual void endFrame() {
    if (dirty()) commit();
  }
  // Commits, and makes everything committed survive a power cut or a system crash as well. Called
  // on quit.
  virtual void sync() { commit(); }
  // The game's explicit "save": the same as a commit.
  void save() { commit(); }
};

// The store the game reads and writes. Set once at start-up by the executable.
KeyValueStore& store();
void setStore(KeyValueStore* store);

}  // namespace dh
