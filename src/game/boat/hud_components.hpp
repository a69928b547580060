#pragma once
// The boat's bars and the low-cargo sign, made by their providers from scene widgets. The
// initializer fills them once; the level, cargo and health systems keep them current.
#include <glm/vec4.hpp>

namespace dh {
class Animator;
class SceneObject;
namespace ui {
class Image;
class Slider;
class Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

struct BoatExpBarComponent {
  ui::Slider* expSlider = nullptr;  // minimum 0; maximum is the experience the next level needs
  ui::Text* textOut = nullptr;      // current and needed experience
  ui::Text* textLvl = nullptr;      // the level
};

struct BoatHealthBarComponent {
  ui::Slider* bar = nullptr;
  ui::Text* textOut = nullptr;
};

struct CargoBarComponent {
  ui::Slider* bar = nullptr;
  Animator* animator = nullptr;  // flag "Full"
  glm::vec4 normalColor{1.0f};
  glm::vec4 fullColor{1.0f};
  ui::Image* fill = nullptr;
  SceneObject* outline = nullptr;  // shown while the cargo-full warning runs
  float cdTime = 0.0f;             // seconds between two cargo-full warnings
  float cdTimer = 0.0f;            // runs down only while no fish is in range
  ui::Text* textOut = nullptr;
};

struct LowCargoSignComponent {
  SceneObject* signPanel = nullptr;
  float closeTime = 0.0f;
  float closeTimer = 0.0f;  // seconds the sign stays up; a sale sets it to 0
};

}  // namespace dh::game
