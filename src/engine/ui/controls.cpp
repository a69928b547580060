// The small controls: slider, scroll view, input field.
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "engine/ui/input_field.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"

namespace dh::ui {

float Slider::constrain(float v) const {
  // Replaced before the clamp, because comparisons with NaN are false and std::clamp would hand it
  // straight back.
  if (std::isnan(v)) v = min_;
  v = std::clamp(v, min_, max_);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // The test avoids dividing by zero on an empty range. With 10 to 30, a value of 15 gives 5 / 20
  // = 0.25.
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::setRange(float min, float max) {
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  // Setting the old value again pulls it into the new range and notifies only if it moved: 8
  // becomes 5 when 0 to 10 shrinks to 0 to 5.
  setValue(value_);
}

void Slider::setValue(float v) {
  const float c = constrain(v);
  // Compared after constraining, so pushing past an end the value already stands at stays silent.
  if (c == value_) return;
  value_ = c;
  onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float v) {
  value_ = constrain(v);
}

void Slider::setNormalizedValue(float n) {
  setValue(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f));
}

void ScrollRect::setNormalizedPosition(glm::vec2 p) {
  normalized_ = glm::clamp(p, glm::vec2(0.0f), glm::vec2(1.0f));
}

glm::vec2 ScrollRect::contentOffset() const {
  const glm::vec2 room = contentSize - viewportSize;
  // Content 500 high in a view of 200 leaves room 300: position 1 gives offset -300 (top in view),
  // position 0 gives 0.
  glm::vec2 offset = -glm::max(room, glm::vec2(0.0f)) * normalized_;
  // A list shorter than its view starts at the view's top, as it reads, not at its bottom.
  if (room.y < 0.0f) offset.y = -room.y;
  return offset;
}

void ScrollRect::drag(glm::vec2 canvasDelta) {
  // An axis without room is skipped below, which also avoids dividing by zero.
  const glm::vec2 room = glm::max(contentSize - viewportSize, glm::vec2(0.0f));
  glm::vec2 p = normalized_;
  // Content follows the pointer: moving it up by d uncovers content further down (lower position).
  if (horizontal && room.x > 0.0f) p.x -= canvasDelta.x / room.x;
  // With room 300, a drag up by 30 lowers the position by 0.1.
  if (vertical && room.y > 0.0f) p.y -= canvasDelta.y / room.y;
  setNormalizedPosition(p);
}

namespace {

bool continuation(char c) {
  // UTF-8 bytes after the first of a character have the form 10xxxxxx.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t characters(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !continuation(c); }));
}

// The byte length of the first `n` characters of s.
std::size_t prefixBytes(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < s.size(); ++i) {
    // Stops at the lead byte of the character after the n-th, so the n-th keeps all its bytes: a
    // two-byte character followed by "a" gives 2 for n = 1.
    if (!continuation(s[i]) && seen++ == n) break;
  }
  return i;
}

}  // namespace

void InputField::setText(std::string text) {
  if (characterLimit > 0 && characters(text) > characterLimit) text.resize(prefixBytes(text, characterLimit));
  const bool changed = text != text_;
  text_ = std::move(text);
  caret_ = text_.size();
  if (changed) onValueChanged.invoke(text_);
}

void InputField::setCaretPosition(std::size_t p) {
  p = std::min(p, text_.size());
  while (p > 0 && p < text_.size() && continuation(text_[p])) --p;
  caret_ = p;
}

void InputField::insert(std::string_view typed) {
  if (characterLimit > 0) {
    const std::size_t have = characters(text_);
    // The test keeps the unsigned subtraction from wrapping when the text is already longer than
    // the limit.
    const std::size_t room = have >= characterLimit ? 0 : characterLimit - have;
    typed = typed.substr(0, prefixBytes(typed, room));
  }
  if (typed.empty()) return;
  text_.insert(caret_, typed);
  caret_ += typed.size();
  onValueChanged.invoke(text_);
}

void InputField::backspace() {
  if (caret_ == 0) return;
  // Steps back over continuation bytes to the lead byte, so a whole character goes, not just its
  // last byte.
  std::size_t start = caret_ - 1;
  while (start > 0 && continuation(text_[start])) --start;
  text_.erase(start, caret_ - start);
  caret_ = start;
  onValueChanged.invoke(text_);
}

}  // namespace dh::ui
