#include "engine/core/memory_store.hpp"

#include "engine/core/log.hpp"

namespace dh {

namespace {
KeyValueStore* current = nullptr;
}

KeyValueStore& store() {
  if (current == nullptr) {
    static MemoryStore fallback;
    current = &fallback;
  }
  return *current;
}

void setStore(KeyValueStore* s) { current = s; }

template <class T>
T MemoryStore::read(std::string_view key, T fallback, const char* typeName) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  log::warning("store: key \"{}\" does not hold {}; using the default", key, typeName);
  return fallback;
}

bool MemoryStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
std::int32_t MemoryStore::getInt(std::string_view key, std::int32_t fallback) const {
  return read<std::int32_t>(key, fallback, "an integer");
}
float MemoryStore::getFloat(std::string_view key, float fallback) const {
  return read<float>(key, fallback, "a float");
}
std::string MemoryStore::getString(std::string_view key, std::string_view fallback) const {
  return read<std::string>(key, std::string(fallback), "a text");
}
void MemoryStore::setInt(std::string_view key, std::int32_t value) {
  values_.insert_or_assign(std::string(key), value);
  dirty_ = true;
}
void MemoryStore::setFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), value);
  dirty_ = true;
}
void MemoryStore::setString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
  dirty_ = true;
}
void MemoryStore::deleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
}
void MemoryStore::deleteAll() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

}  // namespace dh
