#pragma once
// A small typed value under a fixed store key, written at once as {"value": ...}.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

// How a SaveableVariable's value goes into the `value` member. Specialise it for a record type.
template <class T>
struct SavedValueForm;

template <>
struct SavedValueForm<int> {
  static saved_json::Json toJson(int v) { return v; }
  static int fromJson(const saved_json::Json& j) { return saved_json::toInt(j, "value"); }
  static constexpr saved_json::Reals reals = saved_json::Reals::singles;
};

template <>
struct SavedValueForm<double> {
  static saved_json::Json toJson(double v) { return saved_json::fromDouble(v); }
  static double fromJson(const saved_json::Json& j) { return saved_json::toDouble(j, "value"); }
  static constexpr saved_json::Reals reals = saved_json::Reals::doubles;
};

// Keeps a text that cannot be read under key + ".bad" and logs the error; the caller keeps its
// default. Shared with the other readers of fixed keys.
void keepUnreadableStoredText(std::string_view key, std::string_view text, std::string_view reason);

template <class T>
class SaveableVariable {
 public:
  // A wrapper of one member, the form in which the value is written.
  template <class U, class R>
  struct Wrapper {
    R value;
  };

  SaveableVariable(std::string inName, T inDefaultValue)
      : name(std::move(inName)), defaultValue(std::move(inDefaultValue)) {}

  std::string name;
  T defaultValue;
  std::function<void(const T&)> onValueChanged = [](const T&) {};

  // The first read loads the stored value (or the default); later reads use memory.
  [[nodiscard]] const T& value() {
    if (!bInited_) {
      _value = load();
      bInited_ = true;
    }
    return _value;
  }

  // An equal value changes nothing. Before the first read the comparison is with T's own default
  // held in memory, not with the store.
  void setValue(T newValue) {
    if (newValue == _value) return;
    _value = std::move(newValue);
    onValueChanged(_value);
    saved_json::Json wrapper = saved_json::Json::object();
    wrapper["value"] = SavedValueForm<T>::toJson(_value);
    store().setString(name, saved_json::write(wrapper, SavedValueForm<T>::reals));
    // Not marked as read: the next read loads the text just written.
  }

  [[nodiscard]] bool IsSetted() const { return store().hasKey(name); }
  [[nodiscard]] bool bInited() const { return bInited_; }

  operator const T&() { return value(); }  // NOLINT: reads like the value it holds

 private:
  T load() const {
    KeyValueStore& s = store();
    if (!s.hasKey(name)) return defaultValue;
    const std::string text = s.getString(name);
    try {
      return SavedValueForm<T>::fromJson(saved_json::member(saved_json::parse(text), "value"));
    } catch (const saved_json::FormError& e) {
      keepUnreadableStoredText(name, text, e.what());
      return defaultValue;
    }
  }

  T _value{};
  bool bInited_ = false;
};

}  // namespace dh::game
