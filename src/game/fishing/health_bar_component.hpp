#pragma once
// The mark on a fish being caught: a ring that empties with its health, and its reward. Bars are
// pooled: taken by a fish (InitializedMarker) and given back, never destroyed.
#include <array>

namespace dh {
class SceneObject;
class Transform;
namespace ui {
class Image;
class Slider;
struct Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

struct HealthBarComponent {
  ui::Slider* slider = nullptr;  // its widget's children are the bar's visible parts
  ui::Text* percent = nullptr;
  std::array<ui::Text*, 4> PricesText{};
  std::array<ui::Image*, 4> Images{};
  SceneObject* tooBig = nullptr;
  Transform* root = nullptr;  // the bar's own object, which floats over the fish (its own when empty)
  // A radially filled picture whose fill is the health left (0..1); its widget and that widget's
  // parent (the ring's dark track) show and hide with the bar. May be empty (a slider-only bar).
  ui::Image* ring = nullptr;
  float height = 16.0f;       // world units over the fish where the bar floats (0: on the fish)
  int shownPercent = -1;      // the percent now written, so the text is rebuilt only when it changes
  // The reward now written, slot by slot (type -1: slot hidden, -2: nothing drawn yet), so a slot is
  // rebuilt only when the fish's value changes.
  std::array<float, 4> shownCost{};
  std::array<int, 4> shownType{-2, -2, -2, -2};
};

}  // namespace dh::game
