#pragma once
// Dense storage of one component type (a sparse set). Entity index -> slot through `sparse_`; slots
// hold the components contiguously in pages of kPageSize, so adding never moves existing components
// and a reference stays valid until the next commit. Removal hides the component at once and gives
// its slot back at commit (the last slot moves into the hole), which keeps the data dense without
// moving anything under a running loop. Markers (empty types) keep membership only.
//
// While components were only ever added in ascending entity index (scene load), the slots run in
// entity order, so a run of consecutive entities sits in consecutive slots and a loop can walk the
// page instead of looking every entity up; the first slot moved by a release ends that.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace dh::ecs {

using ComponentId = std::uint32_t;

namespace detail {
ComponentId nextComponentId();
[[noreturn]] void throwMissingComponent(const char* typeName, std::uint32_t index);
}  // namespace detail

// Process-wide small integer per component type, handed out on first use.
template <class T>
[[nodiscard]] ComponentId componentId() {
  static const ComponentId id = detail::nextComponentId();
  return id;
}

class PoolBase {
 public:
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

  explicit PoolBase(ComponentId id) : id_(id) {}
  virtual ~PoolBase() = default;
  PoolBase(const PoolBase&) = delete;
  PoolBase& operator=(const PoolBase&) = delete;

  [[nodiscard]] ComponentId id() const { return id_; }
  [[nodiscard]] bool has(std::uint32_t index) const {
    return index < sparse_.size() && sparse_[index] != kNoSlot;
  }
  // Components currently held (removed ones excluded).
  [[nodiscard]] std::size_t size() const { return dense_.size() - pendingRelease_.size(); }
  // Entity index per slot; kNoSlot marks a slot removed since the last commit.
  [[nodiscard]] const std::vector<std::uint32_t>& slots() const { return dense_; }

  // Hides the component of `index`; returns false when there was none.
  bool erase(std::uint32_t index) {
    if (!has(index)) return false;
    std::uint32_t slot = sparse_[index];
    sparse_[index] = kNoSlot;
    dense_[slot] = kNoSlot;
    pendingRelease_.push_back(slot);
    return true;
  }
  [[nodiscard]] bool hasPendingRelease() const { return !pendingRelease_.empty(); }
  // Every slot holds a greater entity index than the slot before it.
  [[nodiscard]] bool inEntityOrder() const { return inEntityOrder_; }
  // Gives back the slots of components removed since the last commit.
  void releasePending() {
    std::sort(pendingRelease_.begin(), pendingRelease_.end(), std::greater<>());
    // Descending order: every slot above the one being filled is alive, so the last one can move in.
    for (std::uint32_t slot : pendingRelease_) {
      auto last = static_cast<std::uint32_t>(dense_.size() - 1);
      destroyAt(slot);
      if (slot != last) {
        inEntityOrder_ = false;
        moveSlot(last, slot);
        dense_[slot] = dense_[last];
        sparse_[dense_[slot]] = slot;
      }
      dense_.pop_back();
    }
    pendingRelease_.clear();
    if (dense_.empty()) {
      inEntityOrder_ = true;
    } else {
      lastIndex_ = dense_.back();
    }
  }

 protected:
  std::uint32_t allocateSlot(std::uint32_t index) {
    if (index >= sparse_.size())
      sparse_.resize(std::max<std::size_t>(index + 1, sparse_.size() * 2), kNoSlot);
    auto slot = static_cast<std::uint32_t>(dense_.size());
    // The last slot may be hidden (kNoSlot) until the commit; lastIndex_ still knows its entity.
    if (dense_.empty()) {
      inEntityOrder_ = true;
    } else if (index <= lastIndex_) {
      inEntityOrder_ = false;
    }
    lastIndex_ = index;
    dense_.push_back(index);
    sparse_[index] = slot;
    return slot;
  }
  virtual void destroyAt(std::uint32_t slot) = 0;
  // Move-constructs slot `to` from slot `from` and destroys `from`.
  virtual void moveSlot(std::uint32_t from, std::uint32_t to) = 0;

  std::vector<std::uint32_t> sparse_;
  std::vector<std::uint32_t> dense_;
  std::vector<std::uint32_t> pendingRelease_;
  bool inEntityOrder_ = true;
  std::uint32_t lastIndex_ = 0;  // entity of the last slot that was handed out

 private:
  ComponentId id_;
};

template <class T>
class Pool final : public PoolBase {
 public:
  static constexpr bool kMarker = std::is_empty_v<T>;
  static constexpr std::uint32_t kPageShift = 10;
  static constexpr std::uint32_t kPageSize = 1u << kPageShift;

  // Raw access for one loop: valid until the next add, remove or commit of this type.
  class View {
   public:
    [[nodiscard]] T* find(std::uint32_t index) const {
      return index < sparseSize_ ? findCovered(index) : nullptr;
    }

    // For an index known to be within the sparse table (a member of a filter that has T in with<>).
    [[nodiscard]] T* findCovered(std::uint32_t index) const {
      std::uint32_t slot = sparse_[index];
      return slot == kNoSlot ? nullptr : atSlot(slot);
    }

    // The slot of `first` when entities first .. first + count - 1 all have T in consecutive slots
    // (and none was removed since the commit), otherwise kNoSlot.
    [[nodiscard]] std::uint32_t consecutiveSlots(std::uint32_t first, std::uint32_t count) const {
      std::uint32_t last = first + count - 1;
      if (!unchanged() || last >= sparseSize_) return kNoSlot;
      std::uint32_t slot = sparse_[first];
      if (slot == kNoSlot || sparse_[last] != slot + (count - 1)) return kNoSlot;
      // In entity order, the ends alone settle it: count ascending indices fill count slots.
      if (!inEntityOrder_) {
        std::uint32_t mismatch = 0;
        for (std::uint32_t i = 1; i + 1 < count; ++i) mismatch |= sparse_[first + i] ^ (slot + i);
        if (mismatch != 0) return kNoSlot;
      }
      return slot;
    }
    // Slots from `slot` to the end of its page (the stretch that lies contiguous in memory).
    [[nodiscard]] std::uint32_t slotsLeftInPage(std::uint32_t slot) const {
      return kMarker ? kPageSize : kPageSize - (slot & (kPageSize - 1));
    }
    [[nodiscard]] T* atSlot(std::uint32_t slot) const {
      if constexpr (kMarker) {
        return marker_;
      } else {
        return pages_[slot >> kPageShift] + (slot & (kPageSize - 1));
      }
    }
    // No component of this type has been removed since the commit.
    [[nodiscard]] bool unchanged() const { return pending_->empty(); }

   private:
    friend class Pool;
    const std::uint32_t* sparse_;
    std::size_t sparseSize_;
    T* const* pages_;
    T* marker_;
    const std::vector<std::uint32_t>* pending_;
    bool inEntityOrder_;
  };

  Pool() : PoolBase(componentId<T>()) {}

  [[nodiscard]] View view() {
    View v;
    v.sparse_ = sparse_.data();
    v.sparseSize_ = sparse_.size();
    v.pages_ = pageData_.data();
    v.marker_ = reinterpret_cast<T*>(&marker_);
    v.pending_ = &pendingRelease_;
    v.inEntityOrder_ = inEntityOrder_;
    return v;
  }
  ~Pool() override {
    for (std::uint32_t slot = 0; slot < dense_.size(); ++slot) destroyAt(slot);
  }

  // Adds or replaces the component of `index`.
  template <class... Args>
  T& emplace(std::uint32_t index, Args&&... args) {
    if (has(index)) {
      T& existing = at(sparse_[index]);
      existing = T(std::forward<Args>(args)...);
      return existing;
    }
    std::uint32_t slot = allocateSlot(index);
    if constexpr (kMarker) {
      return marker_;
    } else {
      if ((slot >> kPageShift) >= pages_.size()) {
        pages_.push_back(std::make_unique<Page>());
        pageData_.push_back(std::launder(reinterpret_cast<T*>(pages_.back()->bytes)));
      }
      return *::new (rawAt(slot)) T(std::forward<Args>(args)...);
    }
  }

  [[nodiscard]] T* tryGet(std::uint32_t index) { return has(index) ? &at(sparse_[index]) : nullptr; }
  [[nodiscard]] const T* tryGet(std::uint32_t index) const {
    return has(index) ? &const_cast<Pool*>(this)->at(sparse_[index]) : nullptr;
  }
  // A missing component is a programming error: it throws std::logic_error naming the type.
  [[nodiscard]] T& get(std::uint32_t index) {
    if (!has(index)) [[unlikely]]
      detail::throwMissingComponent(typeid(T).name(), index);
    return at(sparse_[index]);
  }

 private:
  struct Page {
    alignas(T) std::byte bytes[kMarker ? 1 : sizeof(T) * kPageSize];
  };

  void* rawAt(std::uint32_t slot) {
    return pages_[slot >> kPageShift]->bytes + sizeof(T) * (slot & (kPageSize - 1));
  }
  T& at(std::uint32_t slot) {
    if constexpr (kMarker) {
      return marker_;
    } else {
      return *std::launder(reinterpret_cast<T*>(rawAt(slot)));
    }
  }
  void destroyAt(std::uint32_t slot) override {
    if constexpr (!kMarker) at(slot).~T();
  }
  void moveSlot(std::uint32_t from, std::uint32_t to) override {
    if constexpr (!kMarker) {
      ::new (rawAt(to)) T(std::move(at(from)));
      at(from).~T();
    }
  }

  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<T*> pageData_;  // pages_ as typed pointers, for View
  struct NoMarker {};
  // The one value every entity shares for a marker type.
  [[no_unique_address]] std::conditional_t<kMarker, T, NoMarker> marker_{};
};

}  // namespace dh::ecs
