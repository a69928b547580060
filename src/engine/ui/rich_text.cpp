/*
 * Turns markup into runs of equally styled text in one pass over the string. The parser tries each
 * "<" as a tag, which only changes the current style; other characters go into the last run, or
 * into a new one when the style differs. Stripping joins the text of those runs, and RichText
 * caches them beside the markup they came from.
 */
#include "engine/ui/rich_text.hpp"

#include <optional>

namespace dh::ui {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA", optionally in double quotes.
std::optional<Color> parseColor(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
  // Alpha stays 1 when only six digits are given.
  float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Length 7 gives three pairs and length 9 four; the check above rules out a half pair.
  for (std::size_t i = 0; i * 2 + 1 < v.size(); ++i) {
    const int hi = hexDigit(v[1 + i * 2]);
    const int lo = hexDigit(v[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

class Parser {
 public:
  std::vector<TextRun> run(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '<') {
        const std::size_t close = s.find('>', i + 1);
        // When the tag is refused, only the "<" is taken as text and the scan goes on right behind
        // it, so "<<b>" still finds the bold tag.
        if (close != std::string_view::npos && tag(s.substr(i + 1, close - i - 1))) {
          i = close + 1;
          continue;
        }
      }
      append(s[i]);
      ++i;
    }
    return std::move(runs_);
  }

 private:
  bool tag(std::string_view t) {
    if (t == "b") {
      // A depth rather than a flag, so an inner closing tag does not end an outer bold.
      ++bold_;
    } else if (t == "/b") {
      if (bold_ > 0) --bold_;
    } else if (t == "/color") {
      if (!colors_.empty()) colors_.pop_back();
    } else if (t.starts_with("color=")) {
      const auto c = parseColor(t.substr(6));
      if (!c) return false;
      colors_.push_back(*c);
    } else {
      return false;
    }
    return true;
  }

  void append(char ch) {
    const bool hasColor = !colors_.empty();
    const Color color = hasColor ? colors_.back() : Color{1.0f};
    const bool bold = bold_ > 0;
    // Runs start at a character, not at a tag, so tags with nothing between them leave no run.
    if (runs_.empty() || runs_.back().hasColor != hasColor || runs_.back().color != color ||
        runs_.back().bold != bold)
      runs_.push_back(TextRun{{}, hasColor, color, bold});
    runs_.back().text.push_back(ch);
  }

  std::vector<TextRun> runs_;
  std::vector<Color> colors_;
  int bold_ = 0;
};

}  // namespace

std::vector<TextRun> parseRichText(std::string_view markup) {
  return Parser().run(markup);
}

std::string stripRichText(std::string_view markup) {
  std::string out;
  for (const auto& r : parseRichText(markup)) out += r.text;
  return out;
}

const std::vector<TextRun>& RichText::runs() const {
  // Compares the contents because `text` is public and can be changed without setText. A new parse
  // overwrites the vector that earlier callers hold by reference.
  if (!parsed_ || parsedFrom_ != text) {
    runs_ = parseRichText(text);
    parsedFrom_ = text;
    parsed_ = true;
  }
  return runs_;
}

}  // namespace dh::ui
