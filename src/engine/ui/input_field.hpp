#pragma once
// A single-line text entry of UTF-8 text. characterLimit counts characters (0: no limit); the caret
// is a byte offset that always sits between two characters.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ui/ui_event.hpp"

namespace dh::ui {

class Widget;

class InputField {
 public:
  bool interactable = true;
  std::size_t characterLimit = 0;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  Widget* owner = nullptr;

  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] std::size_t caretPosition() const { return caret_; }
  // Cut to the limit; the caret moves to the end.
  void setText(std::string text);
  void setCaretPosition(std::size_t p);

  // Typing at the caret; what goes past the limit is dropped.
  void insert(std::string_view typed);
  void backspace();
  void endEdit() { onEndEdit.invoke(text_); }

 private:
  std::string text_;
  std::size_t caret_ = 0;
};

}  // namespace dh::ui
