#pragma once
// A key-value store that lives in memory only (tests, `sim --no-save`). Same rules as the device
// store, without a file: writing the value a key already holds (same type, same bits) changes
// nothing and leaves the store clean.
#include <map>

#include "engine/core/key_value_store.hpp"
#include "engine/core/store_value.hpp"

namespace dh {

class MemoryStore final : public KeyValueStore {
 public:
  using Value = StoreValue;

  [[nodiscard]] bool hasKey(std::string_view key) const override;
  [[nodiscard]] std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const override;
  [[nodiscard]] float getFloat(std::string_view key, float fallback = 0.0f) const override;
  [[nodiscard]] std::string getString(std::string_view key, std::string_view fallback = {}) const override;
  [[nodiscard]] std::optional<StoreValue> value(std::string_view key) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  [[nodiscard]] std::vector<std::string> keys() const override;
  [[nodiscard]] bool dirty() const override { return dirty_; }
  void commit() override {
    dirty_ = false;
    ++commits_;
  }

  [[nodiscard]] int commits() const { return commits_; }
  [[nodiscard]] const std::map<std::string, Value, std::less<>>& values() const { return values_; }

 private:
  template <class T>
  void write(std::string_view key, T&& value);

  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  int commits_ = 0;
};

}  // namespace dh
