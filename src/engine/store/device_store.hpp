#pragma once
// The device's key-value store: one SQLite file, loaded whole into memory at open. Reads never touch
// the file; writes change memory at once and are written, all in one transaction, by commit().
// A kill at any moment leaves the file as of the last commit that returned. A commit is not synced
// to the disk by itself: every syncInterval, on sync() and on close the log is, so that a power cut
// costs at most the last seconds and never leaves a mix of two commits (docs/store.md).
//
// Used from one thread (the frame loop's). Not copyable: one store owns one file.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/key_value_store.hpp"
#include "engine/core/store_value.hpp"

namespace dh {

// Where the store lives inside the app's data folder.
[[nodiscard]] std::filesystem::path defaultStoreFile(const std::filesystem::path& dataDir);

class DeviceStore final : public KeyValueStore {
 public:
  // Opens (or creates, with its folder) the store at `file`. A file that is not a store of ours
  // (not SQLite, damaged, another table layout) is moved aside as "<file>.bad-<UTC time>", never
  // deleted, and a fresh store takes its place. Throws std::runtime_error, naming the path, when
  // the folder or the file cannot be opened or created.
  [[nodiscard]] static std::unique_ptr<DeviceStore> open(const std::filesystem::path& file);

  // Commits what is pending and syncs.
  ~DeviceStore() override;
  DeviceStore(const DeviceStore&) = delete;
  DeviceStore& operator=(const DeviceStore&) = delete;

  [[nodiscard]] bool hasKey(std::string_view key) const override;
  [[nodiscard]] std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const override;
  [[nodiscard]] float getFloat(std::string_view key, float fallback = 0.0f) const override;
  [[nodiscard]] std::string getString(std::string_view key, std::string_view fallback = {}) const override;
  [[nodiscard]] std::optional<StoreValue> value(std::string_view key) const override;

  // Writing the value a key already holds (same type, same bits) changes nothing and leaves the
  // store clean, so a system that rewrites an unchanged value each frame costs no commit.
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  [[nodiscard]] std::vector<std::string> keys() const override;

  [[nodiscard]] bool dirty() const override { return cleared_ || !pending_.empty(); }
  // One transaction for everything pending; nothing is written when nothing changed. When the
  // write fails (disk full, file gone read-only) the error is logged, memory keeps the new values
  // and they stay pending, so the next commit tries again: the game never stops over its save.
  void commit() override;
  // Commits; with nothing pending, syncs the earlier commits once the sync is due.
  void endFrame() override;
  // Commits what is pending with the log synced to the disk, or, with nothing pending, syncs what
  // earlier commits left unsynced. A commit that fails stays pending, as with commit().
  void sync() override;

  // How often commits are synced, in seconds of real time: a commit at least this long after the
  // last sync is a synced one. Tests pass a clock of their own (seconds, never going back).
  static constexpr double defaultSyncInterval = 2.0;
  void setSyncInterval(double seconds, std::function<double()> clock = {});
  // Whether a commit returned since the last sync: what a power cut would cost now.
  [[nodiscard]] bool unsynced() const { return unsynced_; }

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  [[nodiscard]] std::size_t size() const { return values_.size(); }

  using Value = StoreValue;

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

 public:
  // Every value held now (in no particular order), committed or not.
  [[nodiscard]] const ValueMap& values() const { return values_; }

 private:
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  struct Database;  // the SQLite connection and its prepared statements

  DeviceStore(std::filesystem::path file, std::unique_ptr<Database> db, ValueMap values);

  template <class T>
  void write(std::string_view key, T&& value);
  void markPending(std::string_view key);
  // The transaction of commit() and sync(); `synced` syncs the log as the transaction commits.
  void writePending(bool synced);
  // Syncs the commits that are in the log but not yet on the disk.
  void syncLog();
  [[nodiscard]] bool syncDue() const { return clock_() - lastSync_ >= syncInterval_; }

  std::filesystem::path file_;
  std::unique_ptr<Database> db_;
  ValueMap values_;
  KeySet pending_;        // keys set or deleted since the last commit
  bool cleared_ = false;  // deleteAll() since the last commit: the commit empties the table first
  bool failing_ = false;  // the last commit failed (its error is logged once, not every frame)
  bool unsynced_ = false;  // a commit returned since the last sync
  bool syncFailing_ = false;
  double syncInterval_ = defaultSyncInterval;
  std::function<double()> clock_;
  double lastSync_ = 0.0;  // clock_() at the last sync (or the open)
};

}  // namespace dh
