#pragma once
// Mines: structures in the sea that fill their own store with one currency over time, up to a
// capacity, also while the game is closed. The boat collects the store into the main wallet; the
// mine's income and capacity are two upgrade attributes whose curves its kind (its name) chooses.
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/provider.hpp"
#include "engine/tween/tween.hpp"
#include "game/state/currency.hpp"

namespace dh {
class Culture;
class Transform;
class Visual;
namespace ui {
struct Button;
class Image;
class Slider;
struct Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

class Attribute;
class MineProvider;
class UIShopItem;

class MineComponent {
 public:
  MineProvider* provider = nullptr;  // filled when the scene is validated
  Transform* transform = nullptr;    // the provider's own when empty
  // Made when the world starts from the mine's kind and its saved levels.
  std::shared_ptr<Attribute> income;
  std::shared_ptr<Attribute> capacity;
  std::int32_t mineNumber = 0;
  std::string mineName;  // chooses the kind and prefixes the saved keys
  Currency::Type mineCurrencyType = Currency::Type::Money;
  std::string guid;
  ui::Image* mineImageFill = nullptr;  // the gauge over the mine, or none
  Transform* animCircle = nullptr;     // shown, spinning, while the mine is full; may be empty
  bool isPlaying = false;              // animCircle runs
  bool inHours = false;                // income per hour, else per minute
  // Pictures of the two upgrades (sprite names).
  std::string incomeIcon;
  std::string capacityIcon;
  // (play time in seconds, level) and (play time, income) at each income upgrade of a metal or
  // bonus mine: the designers' view of how a mine grows.
  std::vector<glm::vec2> levelGraph;
  std::vector<glm::vec2> incomeGraph;
  tween::Tween fillTween;  // the gauge's, while it moves

  // The stored amount and the time of the last crediting (seconds from the year 1, universal time;
  // 0: never credited). The first read loads both; each write stores at once.
  [[nodiscard]] float currentValue();
  void setCurrentValue(float value);
  [[nodiscard]] double last();
  void setLast(double seconds);
  // Saved as text in `culture`, the player's (looked up once a frame by the crediting).
  void setLast(double seconds, const Culture& culture);
  // Loaded values are checked against the capacity, so the attributes come first.
  void reload() { isInited_ = false; }

  // The store keys, made once: the crediting writes both every 50 frames.
  [[nodiscard]] const std::string& valueKey();
  [[nodiscard]] const std::string& lastKey();

 private:
  void load();
  std::string valueKey_;
  std::string lastKey_;
  bool isInited_ = false;
  float currentValue_ = 0.0f;
  double last_ = 0.0;
};

class MineProvider : public Provider<MineComponent> {
 public:
  Visual* icon = nullptr;  // the mine's currency picture in the sea

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<MineProvider>(*this);
  }
  void start() override;
};

// The mine window: the nearest mine's store, its collect button and its two upgrades.
struct MineInterfaceComponent {
  ui::Image* iconMineResource = nullptr;
  ui::Text* rewardText = nullptr;
  ui::Button* collect = nullptr;
  ui::Slider* slider = nullptr;
  UIShopItem* incomePrefab = nullptr;
  UIShopItem* capacityPrefab = nullptr;
  ecs::Entity mineProvider;  // the mine shown
  ecs::Entity shownMine;     // the mine the window was last set up for
  float shownValue = -1.0f;  // the amount its text shows, so the text is written on a change only
};

// A press of a button that the entity's own system answers (the collect button, an exchange).
struct OnClickMarker {};

}  // namespace dh::game
