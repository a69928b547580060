#pragma once
// The text form of a global's value: what is saved in the store and what the UI shows. Specialise
// TextForm<T> (static write/read) for a type, or override toText/fromText in a global's class.
// The framework's own forms (invariant culture, no locale involved):
//   int, long, unsigned...  decimal digits, optional leading '-':                 "42", "-7"
//   float, double           shortest text that reads back to the same value:     "1.5", "1e+20", "inf"
//   bool                    "true" / "false"
//   std::string             the text itself
//   std::vector<int/float>  JSON array of the above, no spaces:                   "[1,2,3]", "[0.5,-2]"
//   NoPayload               empty text
// A type without a form throws NotImplementedError ("not implemented") whenever its text is asked
// for: such values cannot be saved or shown as text.
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dh::ecs {

// The value of a global event that carries no data.
struct NoPayload {
  friend constexpr bool operator==(NoPayload, NoPayload) = default;
};

class NotImplementedError : public std::logic_error {
 public:
  NotImplementedError() : std::logic_error("not implemented") {}
};

// A text that does not read as the type's text form.
class TextFormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T, class Enable = void>
struct TextForm {
  [[noreturn]] static std::string write(const T&) { throw NotImplementedError(); }
  [[noreturn]] static T read(std::string_view) { throw NotImplementedError(); }
};

namespace detail {
std::string writeInteger(long long value);
std::string writeUnsigned(unsigned long long value);
long long readInteger(std::string_view text, long long min, long long max);
unsigned long long readUnsigned(std::string_view text, unsigned long long max);
std::string writeReal(double value, bool single);
// The same text, appended to `out`.
void appendReal(std::string& out, double value, bool single);
double readReal(std::string_view text, bool single);
// Splits "[a,b,c]" into its element texts.
std::vector<std::string_view> splitList(std::string_view text);
}  // namespace detail

template <class T>
struct TextForm<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string write(const T& value) {
    if constexpr (std::is_signed_v<T>) {
      return detail::writeInteger(value);
    } else {
      return detail::writeUnsigned(value);
    }
  }
  static T read(std::string_view text) {
    if constexpr (std::is_signed_v<T>) {
      return static_cast<T>(
          detail::readInteger(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else {
      return static_cast<T>(detail::readUnsigned(text, std::numeric_limits<T>::max()));
    }
  }
};

template <class T>
struct TextForm<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string write(const T& value) {
    return detail::writeReal(static_cast<double>(value), std::is_same_v<T, float>);
  }
  static void append(std::string& out, const T& value) {
    detail::appendReal(out, static_cast<double>(value), std::is_same_v<T, float>);
  }
  static T read(std::string_view text) {
    return static_cast<T>(detail::readReal(text, std::is_same_v<T, float>));
  }
};

template <>
struct TextForm<bool> {
  static std::string write(const bool& value) { return value ? "true" : "false"; }
  static bool read(std::string_view text);
};

template <>
struct TextForm<std::string> {
  static std::string write(const std::string& value) { return value; }
  static std::string read(std::string_view text) { return std::string(text); }
};

template <>
struct TextForm<NoPayload> {
  static std::string write(const NoPayload&) { return {}; }
  static NoPayload read(std::string_view) { return {}; }
};

// Appends the text form of `value` to `out`: without a new string for a form that can append
// (numbers, lists of numbers), through write() otherwise.
template <class T>
void appendText(std::string& out, const T& value) {
  if constexpr (requires { TextForm<T>::append(out, value); })
    TextForm<T>::append(out, value);
  else
    out += TextForm<T>::write(value);
}

// `out` becomes the text form of `value`; its storage is reused.
template <class T>
void writeTextInto(const T& value, std::string& out) {
  out.clear();
  appendText(out, value);
}

template <class E>
struct TextForm<std::vector<E>, std::enable_if_t<std::is_arithmetic_v<E> && !std::is_same_v<E, bool>>> {
  static std::string write(const std::vector<E>& values) {
    std::string text;
    append(text, values);
    return text;
  }
  static void append(std::string& out, const std::vector<E>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i != 0) out += ',';
      appendText(out, values[i]);
    }
    out += ']';
  }
  static std::vector<E> read(std::string_view text) {
    std::vector<E> values;
    for (std::string_view element : detail::splitList(text)) values.push_back(TextForm<E>::read(element));
    return values;
  }
};

}  // namespace dh::ecs
