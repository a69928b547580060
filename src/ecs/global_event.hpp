#pragma once
// Typed global events. publish(v) makes v visible at once (isPublished(), batch(), last() for the
// rest of this frame); nextFrame(v) makes it visible in the next frame only. Subscribers receive the
// frame's values in one call at the end of the frame in which they are visible.
#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/global.hpp"
#include "ecs/text_form.hpp"

namespace dh::ecs {

namespace detail {
// std::vector<bool> is not contiguous bools, and a batch must be viewable as std::span<const bool>.
class BoolList {
 public:
  void push_back(bool value) {
    if (size_ == capacity_) {
      std::size_t capacity = capacity_ == 0 ? 4 : capacity_ * 2;
      auto grown = std::make_unique<bool[]>(capacity);
      std::copy(data_.get(), data_.get() + size_, grown.get());
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    data_[size_++] = value;
  }
  void clear() { size_ = 0; }
  void swap(BoolList& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] const bool& back() const { return data_[size_ - 1]; }
  [[nodiscard]] const bool& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("batch index");
    return data_[i];
  }
  [[nodiscard]] const bool* data() const { return data_.get(); }

 private:
  std::unique_ptr<bool[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

template <class T>
using ValueList = std::conditional_t<std::is_same_v<T, bool>, BoolList, std::vector<T>>;
}  // namespace detail

template <class T>
class TypedGlobal : public GlobalBase {
 public:
  using Value = T;
  using Handler = std::function<void(std::span<const T>)>;

  using GlobalBase::GlobalBase;

  // The values published in the current frame, oldest first.
  [[nodiscard]] std::span<const T> batch() const { return std::span<const T>(batch_.data(), batch_.size()); }
  // The last value published in the current frame; throws std::logic_error when none was.
  [[nodiscard]] const T& last() const {
    if (batch_.empty()) throw std::logic_error("global \"" + name() + "\" was not published this frame");
    return batch_.back();
  }
  [[nodiscard]] Subscription subscribe(Handler handler) {
    auto slot = std::make_shared<Slot>();
    slot->handler = std::move(handler);
    subscribers_.push_back(slot);
    return Subscription(slot);
  }

  // The text form; override for a type of the game's own, or specialise TextForm<T>.
  [[nodiscard]] virtual std::string toText(const T& value) const { return TextForm<T>::write(value); }
  [[nodiscard]] virtual T fromText(std::string_view text) const { return TextForm<T>::read(text); }

  [[nodiscard]] std::size_t batchSize() const override { return batch_.size(); }
  [[nodiscard]] std::string textAt(std::size_t i) const override { return toText(batch_.at(i)); }
  [[nodiscard]] std::type_index valueType() const override { return typeid(T); }

 protected:
  void publishValue(T value) {
    if (delivering()) {
      queueValue(std::move(value));
      return;
    }
    batch_.push_back(std::move(value));
    markPublished();
  }
  void queueValue(T value) {
    next_.push_back(std::move(value));
    touch();
  }

 private:
  struct Slot : detail::SubscriptionSlot {
    Handler handler;
  };

  void deliver() override {
    if (batch_.empty()) return;
    std::erase_if(subscribers_, [](const auto& s) { return !s->active; });
    // A handler may subscribe or unsubscribe: walk a copy, skip the ones ended meanwhile.
    auto subscribers = subscribers_;
    for (const auto& slot : subscribers) {
      if (slot->active) slot->handler(batch());
    }
  }
  bool turnFrame() override {
    batch_.clear();
    if (next_.empty()) return false;
    batch_.swap(next_);
    return true;
  }

  detail::ValueList<T> batch_;
  detail::ValueList<T> next_;
  std::vector<std::shared_ptr<Slot>> subscribers_;
};

template <class T>
class GlobalEvent : public TypedGlobal<T> {
 public:
  explicit GlobalEvent(std::string name, std::string_view identifier = {})
      : TypedGlobal<T>(std::move(name), identifier) {}

  void publish(T value) { this->publishValue(std::move(value)); }
  void nextFrame(T value) { this->queueValue(std::move(value)); }
};

// An event without data.
class GlobalSignal : public GlobalEvent<NoPayload> {
 public:
  using GlobalEvent<NoPayload>::GlobalEvent;

  void publish() { GlobalEvent<NoPayload>::publish(NoPayload{}); }
  void nextFrame() { GlobalEvent<NoPayload>::nextFrame(NoPayload{}); }
};

}  // namespace dh::ecs
