#pragma once
// A typed global value. setValue(v) changes the value and publishes it at once; setValueNextFrame(v)
// changes it at once and publishes it next frame (subscribers hear of it then). A saved variable is
// read from the store before its first use (first read or write) and written back at the end of
// every frame in which it changed, under kSavedGlobalKeyPrefix + identifier, in its text form.
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "ecs/global_event.hpp"

namespace dh::ecs {

namespace detail {
// The stored text under `key`, if any.
std::optional<std::string> readSavedText(std::string_view key);
void writeSavedText(std::string_view key, std::string_view text);
// Logs the error naming the key and keeps the unreadable text under key + ".bad".
void keepUnreadableText(std::string_view key, std::string_view globalName, std::string_view text,
                        std::string_view reason);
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
    std::optional<std::string> text = detail::readSavedText(key);
    if (!text) return;
    try {
      value_ = this->fromText(*text);
    } catch (const NotImplementedError&) {
      throw;
    } catch (const std::exception& e) {
      detail::keepUnreadableText(key, this->name(), *text, e.what());
    }
  }
  void markChanged() {
    changed_ = true;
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
  mutable bool loaded_ = false;
  bool saved_ = false;
  bool changed_ = false;
};

}  // namespace dh::ecs
