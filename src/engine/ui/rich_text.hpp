#pragma once
// Text with colour and bold markup: <color=#RRGGBB>, <color=#RRGGBBAA> (quotes allowed), </color>,
// <b>, </b>. Tags nest; an unclosed tag runs to the end; a closing tag with nothing open is dropped;
// anything else in angle brackets, a bad colour included, is shown as text.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text.hpp"

namespace dh::ui {

struct TextRun {
  std::string text;
  bool hasColor = false;  // false: the text's own colour
  Color color{1.0f};
  bool bold = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Adjacent pieces of the same style form one run; empty pieces give no run.
[[nodiscard]] std::vector<TextRun> parseRichText(std::string_view markup);

// The visible characters without markup.
[[nodiscard]] std::string stripRichText(std::string_view markup);

// `text` holds the markup; the runs are parsed again whenever it has changed since the last call.
class RichText : public Text {
 public:
  void setText(std::string markup) { text = std::move(markup); }
  [[nodiscard]] const std::vector<TextRun>& runs() const;

 private:
  mutable std::string parsedFrom_;
  mutable std::vector<TextRun> runs_;
  mutable bool parsed_ = false;
};

}  // namespace dh::ui
