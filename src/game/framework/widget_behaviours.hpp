#pragma once
// Small screen behaviours and the widget records: components with one widget reference each, filled
// from the widget on their own object, so that systems can find widgets through filters.
#include <functional>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/tween/easing.hpp"
#include "engine/ui/rect.hpp"

namespace dh {
class SceneTypes;
class SceneObject;
class Transform;
namespace ui {
class Widget;
class Button;
class Image;
class InputField;
class ScrollRect;
class Slider;
struct Text;
class RichText;
class Toggle;
struct CanvasGroup;
}  // namespace ui
}  // namespace dh

namespace dh::game {

#define DH_WIDGET_RECORD(Name, Field, Type)                     \
  struct Name {                                                 \
    Type* Field = nullptr;                                      \
    [[nodiscard]] Type* monoComponent() const { return Field; } \
  };
DH_WIDGET_RECORD(ButtonComponent, Button, ui::Button)
DH_WIDGET_RECORD(ImageComponent, Image, ui::Image)
DH_WIDGET_RECORD(InputFieldComponent, InputField, ui::InputField)
DH_WIDGET_RECORD(ScrollRectComponent, ScrollRect, ui::ScrollRect)
DH_WIDGET_RECORD(SliderComponent, Slider, ui::Slider)
DH_WIDGET_RECORD(TextComponent, Text, ui::Text)
DH_WIDGET_RECORD(RichTextComponent, Text, ui::RichText)
DH_WIDGET_RECORD(ToggleComponent, Toggle, ui::Toggle)
DH_WIDGET_RECORD(CanvasGroupComponent, canvasGroup, ui::CanvasGroup)
#undef DH_WIDGET_RECORD

// A button of the screens (the shop's, the collections'...): one record for every provider that
// makes it, so every system reads the same layout.
struct BtnComponent {
  ui::Button* button = nullptr;
  ui::Image* btnImage = nullptr;
  Transform* transform = nullptr;  // the provider's own object's when empty
  SceneObject* finger = nullptr;   // a pointing hand that guidance shows over the button
};

// Presses in, springs back.
class ButtonScaleAnimator : public BehaviourOf<ButtonScaleAnimator> {
 public:
  float pressDuration = 0.08f;
  float releaseDuration = 0.15f;
  glm::vec3 pressedScale{0.9f};
  glm::vec3 initialScale{1.0f};
  tween::TweenerEasingData pressEase;
  tween::TweenerEasingData releaseEase;
  ui::Widget* target = nullptr;  // its own widget when empty

  void start() override;
  void onDestroy() override;
  void pressed();
  void released();
};

class ToggleSpriteSwap : public BehaviourOf<ToggleSpriteSwap> {
 public:
  ui::Toggle* toggle = nullptr;
  ui::Image* target = nullptr;
  std::string isOn;
  std::string isOff;
  void start() override;
  void apply();
};

// Publishes windowName when the toggle turns on, an empty name when it turns off.
class ToggleWindowOpener : public BehaviourOf<ToggleWindowOpener> {
 public:
  ui::Toggle* toggle = nullptr;
  std::string windowName;
  ecs::GlobalEvent<std::string>* globalEvent = nullptr;
  void start() override;
};

class ScrollRectInitPosition : public BehaviourOf<ScrollRectInitPosition> {
 public:
  ui::ScrollRect* scrollRect = nullptr;  // its own widget's when empty
  void start() override;
};

// Writes textValue into text every frame.
class TextValueProvider : public BehaviourOf<TextValueProvider> {
 public:
  ui::RichText* text = nullptr;
  std::string textValue;
  void update() override;
};

// Behaviours run only while some listed canvas group takes pointer hits (its window is open).
class BehavioursFromCanvasGroupSwitcher : public BehaviourOf<BehavioursFromCanvasGroupSwitcher> {
 public:
  std::vector<ui::CanvasGroup*> canvasGroups;
  std::vector<Behaviour*> behaviours;
  void start() override { apply(); }
  void update() override { apply(); }
  void apply();
};

// A button that publishes an event when clicked (opens and closes framework windows).
class PublishEventOnClick : public BehaviourOf<PublishEventOnClick> {
 public:
  ui::Button* button = nullptr;  // its own widget's when empty
  ecs::GlobalSignal* globalEvent = nullptr;
  void start() override;
};

// Opens the store page (or any address) in the system's browser: the Android address, when set.
class OpenURL : public BehaviourOf<OpenURL> {
 public:
  std::string urlToOpenIOS;
  std::string urlToOpenAndroid;
  void Open();
};
// Where OpenURL sends an address: the system's browser unless a test puts something else here.
std::function<bool(const std::string&)>& urlOpener();

struct DisplayMetrics {
  enum class ResolutionType { ldpi = 0, mdpi = 1, hdpi = 2, xhdpi = 3 };
  static constexpr float DEFAULT_DPI = 160.0f;
  // The screen's dots per inch as the platform reports them (0: unknown). Set by the client.
  static inline float screenDpi = 0.0f;
  static inline float screenWidth = 0.0f;
  static inline float screenHeight = 0.0f;

  [[nodiscard]] static float GetDPI() { return screenDpi == 0.0f ? DEFAULT_DPI : screenDpi; }
  [[nodiscard]] static float GetScale() { return screenDpi == 0.0f ? 1.0f : screenDpi / DEFAULT_DPI; }
  [[nodiscard]] static int DpToPixel(float dp) { return static_cast<int>(GetScale() * dp + 0.5f); }
  [[nodiscard]] static int PixelToDp(float px) { return static_cast<int>(px / GetScale() - 0.5f); }
  [[nodiscard]] static ui::Rect ScreenSizeDpUnit();
  [[nodiscard]] static ResolutionType GetResolutionType();
};

// Registers the widget records and the behaviours above.
void registerWidgetTypes(SceneTypes& types);

}  // namespace dh::game
