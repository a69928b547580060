/*
 * Keeps the game's values in a sorted map with a flag for changes since the last commit, and holds
 * the program-wide pointer to the store in use. The setters compare with the held value before
 * they write, so the flag rises only on a real change. Typed reads go through readStoreValue(),
 * while value() returns the held variant as it is.
 */
#include "engine/core/memory_store.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace dh {

namespace {
KeyValueStore* current = nullptr;
}

KeyValueStore& store() {
  if (current == nullptr) {
    // Built at the first call that finds no store set, and kept until the program ends: after
    // setStore(nullptr) the next call returns this same store with the values it held.
    static MemoryStore fallback;
    current = &fallback;
  }
  return *current;
}

// The pointer is kept but not owned, so the store must outlive its use through store().
void setStore(KeyValueStore* s) {
  current = s;
}

void KeyValueStore::setValue(std::string_view key, const StoreValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int32_t>)
          setInt(key, v);
        else if constexpr (std::is_same_v<V, float>)
          setFloat(key, v);
        else
          setString(key, v);
      },
      value);
}

bool MemoryStore::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}
std::int32_t MemoryStore::getInt(std::string_view key, std::int32_t fallback) const {
  return readStoreValue(values_, key, fallback);
}
float MemoryStore::getFloat(std::string_view key, float fallback) const {
  return readStoreValue(values_, key, fallback);
}
std::string MemoryStore::getString(std::string_view key, std::string_view fallback) const {
  return readStoreValue(values_, key, std::string(fallback));
}

std::optional<StoreValue> MemoryStore::value(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

template <class T>
void MemoryStore::write(std::string_view key, T&& value) {
  if (const auto it = values_.find(key); it != values_.end()) {
    // Returning before dirty_ is set spares endFrame() a commit for a value that did not change.
    if (sameStoreValue(it->second, value)) return;
    it->second = Value(std::forward<T>(value));
  } else {
    values_.emplace(std::string(key), std::forward<T>(value));
  }
  dirty_ = true;
}

void MemoryStore::setInt(std::string_view key, std::int32_t value) {
  write(key, value);
}
void MemoryStore::setFloat(std::string_view key, float value) {
  write(key, value);
}
void MemoryStore::setString(std::string_view key, std::string_view value) {
  // A text rewritten every frame reuses the storage of the one it replaces.
  if (const auto it = values_.find(key); it != values_.end()) {
    // A key that holds a number falls through to write(), which replaces the number with the text.
    if (auto* held = std::get_if<std::string>(&it->second)) {
      if (*held == value) return;
      held->assign(value);
      dirty_ = true;
      return;
    }
  }
  write(key, std::string(value));
}
void MemoryStore::deleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
}
std::vector<std::string> MemoryStore::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

void MemoryStore::deleteAll() {
  // Clearing an empty store changes nothing, yet a change still waiting for its commit stays
  // marked.
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

}  // namespace dh
