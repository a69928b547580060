#pragma once
// The pieces that shape the sea around the boat: gates (level gates that open by themselves, buy
// gates bought from their floating window), level zones the boat cannot leave below their level,
// and the structures whose floating buttons open their windows.
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "ecs/entity.hpp"
#include "engine/scene/field_reader.hpp"
#include "game/state/currency.hpp"

namespace dh {
class Collider;
class Transform;
class Visual;
namespace ui {
class Button;
class CanvasGroup;
class Image;
class Text;
class Widget;
}  // namespace ui
}  // namespace dh

namespace dh::game {

struct GateComponent {
  Template infoWindowPrefab;
  Transform* transform = nullptr;  // the provider's own when empty; its first child is the barrier
  Transform* fog = nullptr;        // behind a level gate; may be empty
  std::int32_t showDistance = 0;   // the window shows while the boat is closer than this
  std::int32_t requiredLevel = 0;
  Cost cost;
  std::int32_t openTime = 0;  // seconds a bought gate stays open; 0: a permanent gate
  // Names the saved key and is what the buy button publishes. A buy gate's is its position among
  // its parent's children, set when the scene is validated.
  std::int32_t saveId = 0;
  ecs::Entity infoEntity;  // the window shown over the gate, or null
  ui::Text* text1 = nullptr;
  ui::Text* text2 = nullptr;
  float lastTime = 0.0f;  // seconds left of an open timed gate
  bool opened = false;
  // Made where the gate opens while the game runs (a level gate's fly-over, a purchase), not when
  // it starts open; the effect removes itself (`SelfDestroy`). May be empty.
  Template openEffect;

  // Filled once when the gates system first sees the gate (the barrier is the first child).
  Transform* barrier = nullptr;
  Collider* barrierCollider = nullptr;  // stops colliding while the gate is open
  Visual* barrierVisual = nullptr;      // drawn faded (sunk) while the gate is open
  glm::vec4 barrierColor{1.0f};
  // The purchase time read from the store, in seconds since year 1 (local time); < 0: "none".
  double buyTimeSeconds = -1.0;
  // What the window shows now, so that its texts are only written when something changed.
  std::int32_t shownKey = -1;
};

struct BuyTypeMarker {};  // the gate is a buy gate; gates without it are level gates

struct GateInfoComponent {
  ui::Widget* transform = nullptr;  // the window; the provider's own when empty
  ui::Widget* minLevelBar = nullptr;
  ui::Text* mainWindowOut = nullptr;
  ui::Text* priceOut = nullptr;
  ui::Image* iconCurrency = nullptr;
  ui::Text* levelMinOut = nullptr;
  ui::Button* buyButton = nullptr;
  // The gate whose saveId the buy button publishes now (set when the listener is set).
  std::int32_t listenerSaveId = -1;
};

struct GatesCanvasComponent {
  Transform* transform = nullptr;  // new windows are made under it; the provider's own when empty
};

struct ZoneComponent {
  Transform* transform = nullptr;  // the zone's centre; its first child is the barrier
  ui::Text* levelSign = nullptr;
  ui::Text* circleComponent = nullptr;
  std::int32_t requiredLevel = 0;
  float radius = 0.0f;
  Transform* barrier = nullptr;  // the first child, filled when validated
};

enum class Structures : std::int32_t {
  Base = 0,
  Bank = 1,
  Bots = 2,
  BlackMarket = 3,
  Mines = 4,
  Exchanger = 5,
  GreenMarket = 6,
  BossWeaknesses = 7,
  Campfire = 8,
  WinterShop = 9,
  MedalShop = 10,
};
inline constexpr int kStructureCount = 11;
[[nodiscard]] const char* structureName(Structures s);

struct FloatingButton {
  Structures structure = Structures::Base;
  glm::vec3 offset{0.0f};  // screen offset, canvas units
  float speed = 10.0f;     // share of the remaining way covered per second
};

struct FloatingButtonTarget {
  Structures structure = Structures::Base;
  Transform* transform = nullptr;  // the point the button follows; the provider's own when empty
};

}  // namespace dh::game
