/*
 * Shows and hides the window a player meets after losing the boat. start() hides it and then
 * listens to windowOpen, where the last name of a batch decides whether it opens or closes.
 * Opening first draws the cause and the tip, both chosen from the fuel left, and then activates
 * the canvas group. The button closes the window before it publishes revive. Whether the window is
 * open is not stored: it is read back from the canvas group's alpha.
 */
#include "game/framework/lose_window.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "game/framework/translator.hpp"

namespace dh::game {

LoseCause loseCauseOf(float fuelLeft) {
  // Running dry publishes the wreck with the fuel at (or under) zero; every other wreck is a hit.
  return fuelLeft <= 0.0f ? LoseCause::fuel : LoseCause::attack;
}

// The English line is also the text handed to Translator::Translate, so rewording it changes what
// is looked up.
const char* loseCauseText(LoseCause cause) {
  return cause == LoseCause::fuel ? "You ran out of fuel" : "Fish attacks wrecked your boat";
}

const char* loseTipText(LoseCause cause) {
  return cause == LoseCause::fuel ? "Tip: sell at the base before the fuel runs low: it refuels the boat"
                                  : "Tip: keep away from fish that attack, or buy more hit points in the shop";
}

// opened_ and language_ are not copied: their callbacks capture the original's this. The copy
// begins without subscriptions and gets its own in start().
UILoseWindow::UILoseWindow(const UILoseWindow& other)
    : BehaviourOf<UILoseWindow>(other),
      windowName(other.windowName),
      windowOpen(other.windowOpen),
      revive(other.revive),
      reviveButton(other.reviveButton),
      canvasGroup(other.canvasGroup),
      causeText(other.causeText),
      tipText(other.tipText),
      fuel(other.fuel) {}

void UILoseWindow::show(bool shown) {
  if (shown) drawCause();
  if (canvasGroup != nullptr) ui::CanvasGroupExtension::SetActive(*canvasGroup, shown);
}

void UILoseWindow::drawCause() {
  // Without a fuel variable 1.0 stands in, which loseCauseOf reads as an attack.
  const LoseCause cause = loseCauseOf(fuel != nullptr ? fuel->value() : 1.0f);
  if (causeText != nullptr) causeText->text = Translator::Translate(loseCauseText(cause));
  if (tipText != nullptr) tipText->text = Translator::Translate(loseTipText(cause));
}

bool UILoseWindow::isOpen() const {
  return canvasGroup != nullptr && canvasGroup->alpha > 0.0f;
}

void UILoseWindow::start() {
  if (fuel == nullptr)
    if (ecs::World* w = graph().world())
      fuel = dynamic_cast<ecs::GlobalVariable<float>*>(w->globals().findByName("boatCurrentFuel"));
  // A closed window needs no redraw, as show(true) draws the texts anew in the language of that
  // moment.
  language_.reset([this] {
    if (isOpen()) drawCause();
  });
  show(false);
  if (windowOpen != nullptr)
    // Every name of the frame is heard, whenever in the frame it was published; the last one counts,
    // as for every named window: another name closes this one.
    opened_ = windowOpen->subscribe([this](std::span<const std::string> names) {
      // The names "lose", "shop" in one batch close the window, since the comparison takes the
      // back one; an empty batch changes nothing.
      if (!names.empty()) show(names.back() == windowName);
    });
  if (reviveButton != nullptr)
    reviveButton->onClick.addListener([this] {
      // A click on a closed window must not revive the boat. Closing before publishing also makes
      // a second click end here.
      if (!isOpen()) return;
      show(false);
      if (revive != nullptr) revive->publish();
    });
}

void UILoseWindow::onDestroy() {
  // Both callbacks capture this, so they have to end with the object.
  opened_.dispose();
  language_.dispose();
}

void registerLoseWindowTypes(SceneTypes& types) {
  types.behaviour<UILoseWindow>("UILoseWindow")
      .field("windowName", &UILoseWindow::windowName)
      .field("windowOpen", &UILoseWindow::windowOpen)
      .field("revive", &UILoseWindow::revive)
      .field("reviveButton", &UILoseWindow::reviveButton)
      .field("canvasGroup", &UILoseWindow::canvasGroup)
      .field("causeText", &UILoseWindow::causeText)
      .field("tipText", &UILoseWindow::tipText)
      .field("fuel", &UILoseWindow::fuel)
      .validate([](UILoseWindow& w, SceneObject& self) {
        // A group named by the scene file wins; the object's own widget is the fallback.
        if (w.canvasGroup != nullptr) return;
        if (auto* part = self.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
          w.canvasGroup = part->widget()->canvasGroup();
      });
}

}  // namespace dh::game
