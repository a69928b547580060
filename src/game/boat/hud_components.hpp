#pragma once
// The boat's bars and the low-cargo sign, made by their providers from scene widgets. The
// initializer fills them once; the level, cargo and health systems keep them current.
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/scene/field_reader.hpp"
#include "game/state/currency.hpp"

namespace dh {
class Animator;
class SceneObject;
class Transform;
namespace ui {
class Image;
class Slider;
struct Text;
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

// A short-lived block telling what was just caught; `timer` counts its seconds down and the block
// goes when it runs out.
struct CatchedInfoComponent {
  Transform* transform = nullptr;  // the provider's own when empty
  float timer = 0.0f;
  ui::Image* picture = nullptr;
  ui::Text* priceOut = nullptr;
  ui::Text* nameOut = nullptr;
  ui::Text* countOut = nullptr;
  std::string kind;          // the fish name it counts; a catch of the same kind joins this block
  std::vector<Cost> earned;  // what the catches of its kind brought since it went up
};

// Where catch information blocks live, and the block to copy for each catch.
struct CatchedInfoWindowComponent {
  Transform* infoBlocksParent = nullptr;
  Template infoBlockPrefab;    // the block copied for each catch
  float showTime = 2.5f;       // seconds a block stays up
  float blockSpacing = 90.0f;  // canvas units between stacked blocks
};

// The fuel gauge: the percent left and the warning shown when it runs low.
// The fuel gauge beside the hull: a ring that empties as the tank does, green while there is
// plenty, amber from `amberPercent` left, red from `redPercent`.
struct FuelGaugeComponent {
  ui::Image* fill = nullptr;  // radially filled with the fuel left
  float amberPercent = 50.0f;
  float redPercent = 25.0f;
  glm::vec4 fullColor{0.36f, 0.85f, 0.42f, 1.0f};
  glm::vec4 amberColor{1.0f, 0.72f, 0.2f, 1.0f};
  glm::vec4 redColor{1.0f, 0.3f, 0.27f, 1.0f};
};

// The gauge's colour with `percentLeft` of the tank left (0..100).
[[nodiscard]] glm::vec4 fuelGaugeColor(const FuelGaugeComponent& gauge, float percentLeft);

struct FuelUiComponent {
  ui::Text* currentPercent = nullptr;
  SceneObject* warning = nullptr;
  float warningPercent = 20.0f;  // the warning shows at or below this much fuel left
};

}  // namespace dh::game
