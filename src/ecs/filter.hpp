#pragma once
// A filter: the entities that have every `with` component and none of the `without` ones, as of the
// last commit. Membership is a two-level bitset over entity indices, so iteration runs in ascending
// entity index (for entities made at scene load: the order they were created) and first() is the
// lowest index. Iterating while components are added, removed or entities destroyed is safe: those
// changes reach the filter at the next commit; a commit in the middle of a loop is also safe and the
// loop continues with the filter's new content past the current entity.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "ecs/component_pool.hpp"
#include "ecs/entity.hpp"

namespace dh::ecs {

class World;

namespace detail {

struct FilterData {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  std::vector<ComponentId> with;
  std::vector<ComponentId> without;
  std::vector<std::uint64_t> words;    // bit i: entity index i is a member
  std::vector<std::uint64_t> summary;  // bit w: words[w] is not zero
  std::size_t count = 0;
  std::uint64_t version = 0;  // bumped by every commit that changes membership

  [[nodiscard]] bool contains(std::uint32_t index) const {
    std::uint32_t w = index >> 6;
    return w < words.size() && ((words[w] >> (index & 63)) & 1u) != 0;
  }
  void insert(std::uint32_t index);
  void erase(std::uint32_t index);
  // The first word at or after `from` that has a member, or kNone.
  [[nodiscard]] std::uint32_t nextWord(std::uint32_t from) const;
};

}  // namespace detail

class Filter {
 public:
  class Iterator {
   public:
    using value_type = Entity;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(const detail::FilterData* data, const std::vector<std::uint32_t>* generations)
        : data_(data), generations_(generations), version_(data->version) {
      word_ = data_->nextWord(0);
      if (word_ != detail::FilterData::kNone) bits_ = data_->words[word_];
      settle();
    }

    [[nodiscard]] Entity operator*() const { return Entity{current_, (*generations_)[current_]}; }
    Iterator& operator++() {
      if (data_->version != version_) [[unlikely]] {
        resync();
      } else {
        bits_ &= bits_ - 1;
      }
      settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    [[nodiscard]] bool operator==(std::default_sentinel_t) const {
      return word_ == detail::FilterData::kNone;
    }

   private:
    void settle() {
      while (bits_ == 0) {
        if (word_ == detail::FilterData::kNone) return;
        word_ = data_->nextWord(word_ + 1);
        if (word_ == detail::FilterData::kNone) return;
        bits_ = data_->words[word_];
      }
      current_ = (word_ << 6) + static_cast<std::uint32_t>(std::countr_zero(bits_));
    }
    // A commit happened inside the loop: continue from the live bitset just past the current entity.
    void resync() {
      version_ = data_->version;
      std::uint32_t bit = current_ & 63;
      bits_ = word_ < data_->words.size() && bit != 63
                  ? data_->words[word_] & (~std::uint64_t{0} << (bit + 1))
                  : 0;
    }

    const detail::FilterData* data_ = nullptr;
    const std::vector<std::uint32_t>* generations_ = nullptr;
    std::uint64_t version_ = 0;
    std::uint32_t word_ = detail::FilterData::kNone;
    std::uint64_t bits_ = 0;
    std::uint32_t current_ = 0;
  };

  Filter() = default;

  [[nodiscard]] Iterator begin() const { return Iterator(data_, generations_); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

  [[nodiscard]] std::size_t size() const { return data_->count; }
  [[nodiscard]] bool empty() const { return data_->count == 0; }
  // The member with the lowest entity index, or the null entity when the filter is empty.
  [[nodiscard]] Entity first() const;
  [[nodiscard]] bool contains(Entity e) const;
  [[nodiscard]] bool valid() const { return data_ != nullptr; }

 private:
  friend class FilterBuilder;
  friend class World;
  Filter(const detail::FilterData* data, const std::vector<std::uint32_t>* generations)
      : data_(data), generations_(generations) {}

  const detail::FilterData* data_ = nullptr;
  const std::vector<std::uint32_t>* generations_ = nullptr;
};

// world.filter().with<A, B>().without<C>().build(). Equal filters share their data.
class FilterBuilder {
 public:
  explicit FilterBuilder(World& world) : world_(&world) {}

  template <class... Ts>
  FilterBuilder& with();
  template <class... Ts>
  FilterBuilder& without();
  // Throws std::invalid_argument when no `with` component was given.
  [[nodiscard]] Filter build();

 private:
  World* world_;
  std::vector<ComponentId> with_;
  std::vector<ComponentId> without_;
};

}  // namespace dh::ecs
