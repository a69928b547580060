#pragma once
// A small typed value under a fixed store key, written at once as {"value": ...}.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/saved_value.hpp"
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
  // What the value's meaning allows, judged on the value read back (see saved::checkRange): empty
  // for a value it accepts, else the reason, with the value repaired. A double must be finite
  // whatever the check says.
  std::function<std::string(T&)> check;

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
    const std::optional<StoreValue> held = store().value(name);
    if (!held) return defaultValue;
    const std::string* text = std::get_if<std::string>(&*held);
    if (text == nullptr) return refuse(*held, "a number where its text belongs", defaultValue);
    T value;
    try {
      value = SavedValueForm<T>::fromJson(saved_json::member(saved_json::parse(*text), "value"));
    } catch (const saved_json::FormError& e) {
      return refuse(*held, e.what(), defaultValue);
    }
    std::string reason;
    if constexpr (std::is_floating_point_v<T>)
      if (!std::isfinite(value)) {
        reason = "not a finite number";
        value = defaultValue;
      }
    if (reason.empty() && check) reason = check(value);
    if (!reason.empty()) return refuse(*held, reason, value);
    return value;
  }
  // The original goes aside; the game goes on with `value`, written with its next change.
  T refuse(const StoreValue& original, std::string_view reason, T value) const {
    saved::keepAside(name, original, reason);
    return value;
  }

  T _value{};
  bool bInited_ = false;
};

}  // namespace dh::game
