#pragma once
// A bar with a value between minValue and maxValue; the value is always kept inside them.
#include <functional>

#include "engine/ui/ui_event.hpp"

namespace dh::ui {

class Widget;

class Slider {
 public:
  bool interactable = true;
  bool wholeNumbers = false;  // values are rounded to integers
  UiEvent<float> onValueChanged;
  Widget* owner = nullptr;

  [[nodiscard]] float minValue() const { return min_; }
  [[nodiscard]] float maxValue() const { return max_; }
  [[nodiscard]] float value() const { return value_; }
  // 0 at minValue, 1 at maxValue (0 when the range is empty).
  [[nodiscard]] float normalizedValue() const;

  // A reversed range is put in order; the value is clamped again.
  void setRange(float min, float max);
  // Clamps; listeners hear of a change only.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  void setNormalizedValue(float n);

 private:
  [[nodiscard]] float constrain(float v) const;
  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
};

}  // namespace dh::ui
