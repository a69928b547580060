#pragma once
// A dictionary stored as two parallel lists, `keyData` and `valueData`: scene files and saved texts
// write the lists, the game reads the dictionary. Before storing, both lists are refilled from the
// dictionary in its order (the order entries were added); after loading, the dictionary is rebuilt
// pair by pair up to the shorter list, a repeated key keeping the later value.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dh::game {

template <class TKey, class TValue>
class SerializedDictionary {
 public:
  std::vector<TKey> keyData;
  std::vector<TValue> valueData;

  void OnBeforeSerialize() {
    keyData.clear();
    valueData.clear();
    for (const auto& [k, v] : entries_) {
      keyData.push_back(k);
      valueData.push_back(v);
    }
  }
  void OnAfterDeserialize() {
    entries_.clear();
    const std::size_t n = std::min(keyData.size(), valueData.size());
    for (std::size_t i = 0; i < n; ++i) set(keyData[i], valueData[i]);
  }

  // Adds or replaces; a new key goes last.
  void set(const TKey& key, TValue value) {
    if (TValue* v = find(key)) {
      *v = std::move(value);
      return;
    }
    entries_.emplace_back(key, std::move(value));
  }
  [[nodiscard]] TValue* find(const TKey& key) {
    for (auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  [[nodiscard]] const TValue* find(const TKey& key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  [[nodiscard]] bool contains(const TKey& key) const { return find(key) != nullptr; }
  // A missing key is a programming error.
  [[nodiscard]] const TValue& at(const TKey& key) const {
    if (const TValue* v = find(key)) return *v;
    throw std::out_of_range("key not in the dictionary");
  }
  bool remove(const TKey& key) {
    return std::erase_if(entries_, [&](const auto& e) { return e.first == key; }) > 0;
  }
  void clear() { entries_.clear(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<TKey, TValue>> entries_;
};

}  // namespace dh::game
