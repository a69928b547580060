/*
 * Connects widgets to game behaviour and registers the widget records and behaviours under the
 * names scenes use. Most behaviours add listeners to a widget in start and react from then on:
 * they scale a button, swap a sprite or publish an event. TextValueProvider instead compares its
 * value with the widget on every update. Several fields that a scene leaves null are filled from
 * the widget on the same object, either by a validate step set up at registration or in start.
 */
#include "game/framework/widget_behaviours.hpp"

#include "engine/platform/open_url.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/widget.hpp"

namespace dh::game {

namespace {
// Null when the object has no WidgetPart; callers have to check.
ui::Widget* ownWidget(SceneObject& self) {
  auto* w = self.part<WidgetPart>();
  return w != nullptr ? w->widget() : nullptr;
}

// Adds a validate step that fills the field from the object's own widget. A reference that is
// already set wins, and without a widget the field stays null. The accessor is passed as a member
// pointer, so one template serves buttons, images, sliders and the rest.
template <class C, class W>
void fillFromOwn(TypeBuilder<Provider<C>, C> builder, W* C::*field, W* (ui::Widget::*part)()) {
  builder.validate([field, part](C& c, SceneObject& self) {
    if (c.*field != nullptr) return;
    if (ui::Widget* w = ownWidget(self)) c.*field = (w->*part)();
  });
}

template <class C, class W>
void widgetRecord(SceneTypes& types, const std::string& provider, const std::string& fieldName, W* C::*field,
                  W* (ui::Widget::*part)()) {
  fillFromOwn(types.provider<C>(provider).field(fieldName, field), field, part);
}
}  // namespace

void ButtonScaleAnimator::start() {
  if (target == nullptr) target = ownWidget(object());
  // Without a target no listener is added, which is why pressed and released can use target
  // unchecked.
  if (target == nullptr) return;
  target->onPointerDown.addListener([this] { pressed(); });
  target->onPointerUp.addListener([this] { released(); });
}

// The tween is found by the address of the value it writes, so the same address given to to() must
// be given to kill() here.
void ButtonScaleAnimator::onDestroy() {
  if (target != nullptr) tween::tweens().kill(&target->rect.localScale);
}

void ButtonScaleAnimator::pressed() {
  glm::vec3* scale = &target->rect.localScale;
  // The earlier tween on this scale goes first; otherwise a quick press and release would leave
  // two tweens writing the same value.
  tween::tweens().kill(scale, true);
  tween::tweens().to(scale, pressedScale, pressDuration).setEase(pressEase.easing());
}

void ButtonScaleAnimator::released() {
  glm::vec3* scale = &target->rect.localScale;
  tween::tweens().kill(scale, true);
  tween::tweens().to(scale, initialScale, releaseDuration).setEase(releaseEase.easing());
}

void ToggleSpriteSwap::start() {
  // Sets the sprite for the toggle's starting state, since the listener hears only later changes.
  apply();
  if (toggle != nullptr) toggle->onValueChanged.addListener([this](bool) { apply(); });
}

void ToggleSpriteSwap::apply() {
  if (toggle == nullptr || target == nullptr) return;
  target->sprite = toggle->isOn() ? isOn : isOff;
}

void ToggleWindowOpener::start() {
  if (toggle == nullptr) return;
  // Switching on publishes windowName, switching off publishes an empty string. Nothing is
  // published for the state the toggle starts in.
  toggle->onValueChanged.addListener([this](bool on) {
    if (globalEvent != nullptr) globalEvent->publish(on ? windowName : std::string());
  });
}

void ScrollRectInitPosition::start() {
  if (scrollRect == nullptr)
    if (ui::Widget* w = ownWidget(object())) scrollRect = w->scrollRect();
  if (scrollRect != nullptr) scrollRect->setVerticalNormalizedPosition(1.0f);
}

void TextValueProvider::update() {
  // Comparing first limits setText to real changes. Text written to the widget by other code is
  // replaced by textValue on the next update.
  if (text != nullptr && text->text != textValue) text->setText(textValue);
}

// One group that blocks raycasts is enough to enable all the behaviours. Null groups count as not
// blocking, so an empty list disables them. enabled is written only where it differs.
void BehavioursFromCanvasGroupSwitcher::apply() {
  bool state = false;
  for (const ui::CanvasGroup* g : canvasGroups) state |= g != nullptr && g->blocksRaycasts;
  for (Behaviour* b : behaviours)
    if (b != nullptr && b->enabled != state) b->enabled = state;
}

void PublishEventOnClick::start() {
  if (button == nullptr)
    if (ui::Widget* w = ownWidget(object())) button = w->button();
  if (button != nullptr)
    button->onClick.addListener([this] {
      // Checked at each click rather than in start, so the event may be assigned after the
      // listener was added.
      if (globalEvent != nullptr) globalEvent->publish();
    });
}

// Returns a reference to the one shared opener, so a caller can replace it, for example to record
// links instead of opening them. The default is created on the first call.
std::function<bool(const std::string&)>& urlOpener() {
  static std::function<bool(const std::string&)> opener = [](const std::string& url) {
    return platform::openUrl(url);
  };
  return opener;
}

void OpenURL::Open() {
  // Opens only the Android address; an empty address or an empty opener makes this do nothing, and
  // the opener's result is dropped.
  if (!urlToOpenAndroid.empty() && urlOpener()) static_cast<void>(urlOpener()(urlToOpenAndroid));
}

ui::Rect DisplayMetrics::ScreenSizeDpUnit() {
  // Computed on the first call and kept for the rest of the run, so later calls return the same
  // rectangle.
  static const ui::Rect rect{
      {0.0f, 0.0f},
      {static_cast<float>(PixelToDp(screenWidth)), static_cast<float>(PixelToDp(screenHeight))}};
  return rect;
}

DisplayMetrics::ResolutionType DisplayMetrics::GetResolutionType() {
  const float r = GetDPI() / DEFAULT_DPI;
  if (r > 1.5f) return ResolutionType::xhdpi;
  if (r > 1.0f) return ResolutionType::hdpi;
  if (r > 0.75f) return ResolutionType::mdpi;
  return ResolutionType::ldpi;
}

// The quoted names are independent of the C++ names: RichTextComponent is registered as
// "RichTextProvider", and its field is called "Text" just like that of "TextProvider". Renaming a
// member therefore leaves the registered name as it was.
void registerWidgetTypes(SceneTypes& types) {
  widgetRecord(types, "ButtonProvider", "Button", &ButtonComponent::Button, &ui::Widget::button);
  widgetRecord(types, "ImageProvider", "Image", &ImageComponent::Image, &ui::Widget::image);
  widgetRecord(types, "InputFieldProvider", "InputField", &InputFieldComponent::InputField,
               &ui::Widget::inputField);
  widgetRecord(types, "ScrollRectProvider", "ScrollRect", &ScrollRectComponent::ScrollRect,
               &ui::Widget::scrollRect);
  widgetRecord(types, "SliderProvider", "Slider", &SliderComponent::Slider, &ui::Widget::slider);
  widgetRecord(types, "TextProvider", "Text", &TextComponent::Text, &ui::Widget::text);
  widgetRecord(types, "RichTextProvider", "Text", &RichTextComponent::Text, &ui::Widget::richText);
  widgetRecord(types, "ToggleProvider", "Toggle", &ToggleComponent::Toggle, &ui::Widget::toggle);
  widgetRecord(types, "CanvasGroupProvider", "canvasGroup", &CanvasGroupComponent::canvasGroup,
               &ui::Widget::canvasGroup);
  types.provider<BtnComponent>("BtnProvider")
      .field("button", &BtnComponent::button)
      .field("btnImage", &BtnComponent::btnImage)
      .field("transform", &BtnComponent::transform)
      .field("finger", &BtnComponent::finger)
      .validate([](BtnComponent& c, SceneObject& self) {
        ui::Widget* w = ownWidget(self);
        // Without a widget nothing is filled, not even transform, which comes from the object
        // itself. finger is never filled here and keeps what it was given.
        if (w == nullptr) return;
        if (c.transform == nullptr) c.transform = &self.transform();
        if (c.button == nullptr) c.button = w->button();
        if (c.btnImage == nullptr) c.btnImage = w->image();
      });
  types.behaviour<ButtonScaleAnimator>("ButtonScaleAnimator")
      .field("pressDuration", &ButtonScaleAnimator::pressDuration)
      .field("releaseDuration", &ButtonScaleAnimator::releaseDuration)
      .field("pressedScale", &ButtonScaleAnimator::pressedScale)
      .field("initialScale", &ButtonScaleAnimator::initialScale)
      .field("target", &ButtonScaleAnimator::target);
  types.behaviour<ToggleSpriteSwap>("ToggleSpriteSwap")
      .field("toggle", &ToggleSpriteSwap::toggle)
      .field("target", &ToggleSpriteSwap::target)
      .field("isOn", &ToggleSpriteSwap::isOn)
      .field("isOff", &ToggleSpriteSwap::isOff);
  types.behaviour<ToggleWindowOpener>("ToggleWindowOpener")
      .field("toggle", &ToggleWindowOpener::toggle)
      .field("windowName", &ToggleWindowOpener::windowName)
      .field("globalEvent", &ToggleWindowOpener::globalEvent);
  types.behaviour<ScrollRectInitPosition>("ScrollRectInitPosition")
      .field("scrollRect", &ScrollRectInitPosition::scrollRect);
  types.behaviour<TextValueProvider>("TextValueProvider")
      .field("text", &TextValueProvider::text)
      .field("textValue", &TextValueProvider::textValue);
  types.behaviour<BehavioursFromCanvasGroupSwitcher>("BehavioursFromCanvasGroupSwitcher")
      .field("canvasGroups", &BehavioursFromCanvasGroupSwitcher::canvasGroups)
      .field("behaviours", &BehavioursFromCanvasGroupSwitcher::behaviours);
  types.behaviour<OpenURL>("OpenURL")
      .field("urlToOpenIOS", &OpenURL::urlToOpenIOS)
      .field("urlToOpenAndroid", &OpenURL::urlToOpenAndroid);
  types.behaviour<PublishEventOnClick>("PublishEventOnClick")
      .field("button", &PublishEventOnClick::button)
      .field("globalEvent", &PublishEventOnClick::globalEvent);
}

}  // namespace dh::game
