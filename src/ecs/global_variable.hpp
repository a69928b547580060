#pragma once
// A typed global value. setValue(v) changes the value and publishes it at once; setValueNextFrame(v)
// changes it at once and publishes it next frame (subscribers hear of it then). A saved variable is
// read from the store before its first use (first read or write) and written back at the end of
// every frame in which it changed, under kSavedGlobalKeyPrefix + identifier, in its text form.
// What is read back is checked: a text that does not read, a value of another kind, a number that is
// not finite (floats and lists of them) or one the variable's check refuses is logged once with the
// key, kept under the key + ".bad" as it was, and replaced in memory (the initial value, or what the
// check repaired); the key itself is rewritten with the next change, as any value is.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/global_event.hpp"
#include "engine/core/store_value.hpp"

namespace dh::ecs {

namespace detail {
// The stored value under `key`, of whichever kind, if any.
std::optional<StoreValue> readSavedValue(std::string_view key);
void writeSavedText(std::string_view key, std::string_view text);
// Logs the error naming the key and keeps the refused value, as it was, under key + ".bad".
void keepUnreadableValue(std::string_view key, std::string_view globalName, const StoreValue& original,
                         std::string_view reason);

template <class T>
struct IsRealList : std::false_type {};
template <class E, class A>
struct IsRealList<std::vector<E, A>> : std::is_floating_point<E> {};

// What every saved value of a kind must be, whatever it means: floats and doubles finite, and every
// element of a list of them. Empty when `value` passes; else the reason, `value` set to `initial`.
template <class T>
std::string checkKind(T& value, const T& initial) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isfinite(value)) return {};
    value = initial;
    return "not a finite number";
  } else if constexpr (IsRealList<T>::value) {
    for (const auto& element : value)
      if (!std::isfinite(element)) {
        value = initial;
        return "a list holding a number that is not finite";
      }
    return {};
  } else {
    return {};
  }
}
}  // namespace detail

// The suffix of the key under which an unreadable saved text is kept.
inline constexpr std::string_view kUnreadableKeySuffix = ".bad";

template <class T>
class GlobalVariable : public TypedGlobal<T> {
 public:
  GlobalVariable(std::string name, std::string_view identifier, T initialValue = T{}, bool saved = false)
      : TypedGlobal<T>(std::move(name), identifier), initial_(initialValue), value_(std::move(initialValue)) {
    setSaved(saved);
    if (!this->identifier().empty()) saveKey_ = savedGlobalKey(this->identifier());
  }

  [[nodiscard]] const T& value() const {
    ensureLoaded();
    return value_;
  }
  // For changes in place (a wallet's amounts); counts as a change. Publish afterwards.
  [[nodiscard]] T& mutableValue() {
    ensureLoaded();
    markChanged();
    return value_;
  }
  // Always publishes, even an equal value (subscribers refresh).
  void setValue(T value) {
    ensureLoaded();
    value_ = std::move(value);
    markChanged();
    this->publishValue(value_);
  }
  void setValueNextFrame(T value) {
    ensureLoaded();
    value_ = std::move(value);
    markChanged();
    this->queueValue(value_);
  }
  // Publishes the current value (after changes made through mutableValue()).
  void publish() {
    ensureLoaded();
    markChanged();
    this->publishValue(value_);
  }
  void publishNextFrame() {
    ensureLoaded();
    markChanged();
    this->queueValue(value_);
  }

  // The value the scene gives the variable before anything is loaded or set.
  [[nodiscard]] const T& initialValue() const { return initial_; }
  void setInitialValue(T value) {
    initial_ = std::move(value);
    if (!loaded_) value_ = initial_;
  }
  // Back to the initial value, without publishing (the caller publishes as it needs); saved as any
  // change. The store is not read any more afterwards.
  void reset() {
    loaded_ = true;
    value_ = initial_;
    markChanged();
  }

  // What the value's meaning allows (a range, a length, one of a list): returns empty for a value it
  // accepts, else the reason, with the value repaired (clamped, or the default). It judges what is
  // read back from the store; set after that read, it judges the value read as long as nothing has
  // changed it since.
  using Check = std::function<std::string(T&)>;
  void setCheck(Check check) {
    check_ = std::move(check);
    if (loaded_ && fromStore_ && check_)
      if (std::optional<StoreValue> held = detail::readSavedValue(saveKey_)) judge(*held, check_(value_));
  }

  // Only takes effect before the first use: loading happens once.
  void setSaved(bool saved) {
    if (saved && this->identifier().empty())
      throw std::invalid_argument("global \"" + this->name() + "\" is saved but has no identifier");
    saved_ = saved;
  }
  [[nodiscard]] bool saved() const { return saved_; }
  [[nodiscard]] const std::string& saveKey() const { return saveKey_; }
  [[nodiscard]] bool loaded() const { return loaded_; }

  [[nodiscard]] bool holdsValue() const override { return true; }
  [[nodiscard]] std::string valueText() const override { return this->toText(value()); }

 private:
  void ensureLoaded() const {
    if (loaded_) return;
    loaded_ = true;
    if (!saved_) return;
    const std::string& key = saveKey_;
    std::optional<StoreValue> held = detail::readSavedValue(key);
    if (!held) return;
    const std::string* text = std::get_if<std::string>(&*held);
    if (text == nullptr) {
      detail::keepUnreadableValue(key, this->name(), *held, "a number where its text belongs");
      return;
    }
    try {
      value_ = this->fromText(*text);
    } catch (const NotImplementedError&) {
      throw;
    } catch (const std::exception& e) {
      value_ = initial_;
      detail::keepUnreadableValue(key, this->name(), *held, e.what());
      return;
    }
    fromStore_ = true;
    std::string reason = detail::checkKind(value_, initial_);
    if (reason.empty() && check_) reason = check_(value_);
    judge(*held, reason);
  }
  // A refused value: the original goes aside, the game goes on with the repaired one.
  void judge(const StoreValue& original, const std::string& reason) const {
    if (reason.empty()) return;
    detail::keepUnreadableValue(saveKey_, this->name(), original, reason);
  }
  void markChanged() {
    changed_ = true;
    fromStore_ = false;
    this->touch();
  }
  // A variable that changes every frame is written every frame: the key is made once and the text
  // goes into a buffer the variable keeps. A class of the game's own may have its own text form
  // (toText); only the plain variable writes the standard form straight into the buffer.
  void save() override {
    if (saved_ && changed_) {
      if (typeid(*this) == typeid(GlobalVariable))
        writeTextInto(value_, text_);
      else
        text_ = this->toText(value_);
      detail::writeSavedText(saveKey_, text_);
    }
    changed_ = false;
  }

  T initial_;
  mutable T value_;
  std::string saveKey_;  // kSavedGlobalKeyPrefix + identifier, or empty without an identifier
  std::string text_;     // the text last written
  Check check_;
  mutable bool loaded_ = false;
  mutable bool fromStore_ = false;  // the value is the one read back, unchanged since
  bool saved_ = false;
  bool changed_ = false;
};

}  // namespace dh::ecs
