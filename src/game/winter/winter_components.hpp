#pragma once
// The winter's records: the one-frame temperature message, the thermometer's widgets, the frost
// overlay and the campfires. What other folders read of the cold is on the boat
// (`BoatComponent::currentColdDamage`, `currentColdDPS`, `inWinterZone`).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/behaviour.hpp"
#include "game/winter/temperature_asset.hpp"

namespace dh {
class Material;
class Transform;
namespace ui {
class Image;
class Slider;
struct CanvasGroup;
struct Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

class Attribute;

// The boat's unsmoothed temperature of this frame, in degrees; its entity lives for one frame.
struct UpdateTemperatureRequest {
  float temperature = 0.0f;
};

// The thermometer's widgets (one scene object holds the references).
class UIThermometer : public BehaviourOf<UIThermometer> {
 public:
  std::vector<ColorStructTemperature> colorTemperature;  // ascending cold index
  ui::Text* coldDamage = nullptr;
  ui::Text* coldLevel = nullptr;
  ui::Text* temperature = nullptr;
  ui::Slider* coldSlider = nullptr;  // progress within the current freezing stage
  ui::Slider* tempSlider = nullptr;  // the temperature gauge
  ui::Image* thermometerImage = nullptr;
  ui::CanvasGroup* CG = nullptr;  // the whole thermometer
  ui::Text* labelNotify = nullptr;
  ui::CanvasGroup* panelBlack = nullptr;
  Material* labelNotifyMaterial = nullptr;  // the warning label's "_UnderlayColor"; may be empty
};

struct ThermometerComponent {
  UIThermometer* thermometer = nullptr;
};

// The full-screen frost overlay.
struct ColdSplashComponent {
  ui::CanvasGroup* canvasGroup = nullptr;
};

struct CampfireComponent {
  Transform* filedUI = nullptr;     // the warm area's disc, scaled to the radius
  std::shared_ptr<Attribute> power;  // made when the world starts; its value is the warmth in degrees
  std::string nameCampFire;         // unique; keys the saved level
  std::int32_t lvlLocation = 0;     // the sea location's level: price factor and maximum level
  float radius = 0.0f;              // world units, 2 x power
  Transform* transform = nullptr;   // the campfire's own
};

// The temperature map the game reads: loaded from its file in content/ when its scene object wakes.
// The first one becomes `instance`.
class TemperatureMap : public BehaviourOf<TemperatureMap> {
 public:
  TemperatureMap() = default;
  TemperatureMap(const TemperatureMap& o) : BehaviourOf<TemperatureMap>(o), file(o.file) {}
  ~TemperatureMap() override;
  std::string file = "temperature.json";  // relative to the content folder

  TemperatureAsset asset;
  static inline TemperatureMap* instance = nullptr;

  void awake() override;
  void onDestroy() override;
};

}  // namespace dh::game
