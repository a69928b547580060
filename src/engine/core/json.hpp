#pragma once
// Reading JSON the game did not write itself (scene files, saved texts, phrase and settings files).
// Every failure of the parser (bad syntax, a number too large for a double, invalid UTF-8, nesting
// deeper than `maxDepth`) becomes one ParseError; nothing else escapes. The nesting is bounded
// because our readers and nlohmann's writer walk a value recursively: a file of 60,000 '[' would
// otherwise run them out of stack.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dh::json {

// Deep enough for any scene (each generation of children is two levels), far from the stack's end.
inline constexpr int maxDepth = 128;

class ParseError : public std::runtime_error {
 public:
  ParseError(const std::string& what, std::string reason)
      : std::runtime_error(what.empty() ? reason : what + ": " + reason), reason_(std::move(reason)) {}
  // Without the name of what was read: "not valid JSON: syntax error at line 1, column 4 ...".
  [[nodiscard]] const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// The library's message without its tag ("[json.exception.type_error.302] "), which means
// nothing to a designer.
[[nodiscard]] std::string messageOf(const nlohmann::json::exception& e);

// `what` names the text in the message (a file's path, a store key); may be empty.
[[nodiscard]] nlohmann::json parse(std::string_view text, std::string_view what);
[[nodiscard]] nlohmann::ordered_json parseOrdered(std::string_view text, std::string_view what);

// A short text of a value for messages ("a list [1,[2,3],...", "the number 4"), at most about
// `limit` characters, made without writing out the whole value.
[[nodiscard]] std::string describe(const nlohmann::json& value, std::size_t limit = 40);
[[nodiscard]] std::string describe(const nlohmann::ordered_json& value, std::size_t limit = 40);
// The value's JSON text cut after about `limit` characters ("..." marks the cut).
[[nodiscard]] std::string shortText(const nlohmann::json& value, std::size_t limit = 40);
[[nodiscard]] std::string shortText(const nlohmann::ordered_json& value, std::size_t limit = 40);

}  // namespace dh::json
