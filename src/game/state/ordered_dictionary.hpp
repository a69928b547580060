#pragma once
// A small map that enumerates its entries in the order they were added, the way the game's saved
// dictionaries and prices have always been walked: a removed entry leaves a free slot, and the next
// added key takes the most recently freed slot (so it is enumerated where the removed one was).
// Prices and wallets hold a few dozen entries at most, so lookups are linear.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace dh::game {

template <class K, class V>
class OrderedDictionary {
 public:
  using Entry = std::pair<K, V>;

  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }

  [[nodiscard]] bool contains(const K& key) const { return find(key) != nullptr; }

  [[nodiscard]] V* find(const K& key) {
    for (auto& slot : slots_) {
      if (slot && slot->first == key) return &slot->second;
    }
    return nullptr;
  }
  [[nodiscard]] const V* find(const K& key) const { return const_cast<OrderedDictionary*>(this)->find(key); }

  // Adds or replaces; a replaced entry keeps its place.
  V& set(const K& key, V value) {
    if (V* existing = find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    ++count_;
    if (!freeSlots_.empty()) {
      std::size_t index = freeSlots_.back();
      freeSlots_.pop_back();
      slots_[index].emplace(key, std::move(value));
      return slots_[index]->second;
    }
    slots_.emplace_back(std::in_place, key, std::move(value));
    return slots_.back()->second;
  }

  bool remove(const K& key) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i] && slots_[i]->first == key) {
        slots_[i].reset();
        freeSlots_.push_back(i);
        --count_;
        return true;
      }
    }
    return false;
  }

  void clear() {
    slots_.clear();
    freeSlots_.clear();
    count_ = 0;
  }

  // Calls f(key, value) for every entry in enumeration order.
  template <class F>
  void forEach(F&& f) const {
    for (const auto& slot : slots_) {
      if (slot) f(slot->first, slot->second);
    }
  }
  template <class F>
  void forEach(F&& f) {
    for (auto& slot : slots_) {
      if (slot) f(slot->first, slot->second);
    }
  }

  [[nodiscard]] std::vector<Entry> entries() const {
    std::vector<Entry> out;
    out.reserve(count_);
    forEach([&](const K& k, const V& v) { out.emplace_back(k, v); });
    return out;
  }

  friend bool operator==(const OrderedDictionary& a, const OrderedDictionary& b) {
    return a.entries() == b.entries();
  }

 private:
  std::vector<std::optional<Entry>> slots_;
  std::vector<std::size_t> freeSlots_;
  std::size_t count_ = 0;
};

}  // namespace dh::game
