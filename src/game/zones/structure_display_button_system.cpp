/*
 * Turns trigger contacts on floating button targets into canvas groups that show, move and hide.
 * An update handles enters first, then stays, then exits, so a structure entered and left in the
 * same frame ends hidden. The wanted state is kept in shown_ apart from the buttons themselves,
 * which lets a button that arrives later take it over. Enter and exit contacts are removed once
 * handled; stay contacts are left in place.
 */
#include "game/zones/structure_display_button_system.hpp"

#include <algorithm>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/widget.hpp"
#include "game/base/sell_system.hpp"
#include "game/framework/widget_behaviours.hpp"
#include "game/zones/screen_point.hpp"

namespace dh::game {

// The names stand in the order of the enum values, so value 4 gives Mines. A negative value
// becomes huge in the unsigned cast and gives the empty string, as one past the end does.
const char* structureName(Structures s) {
  static constexpr const char* names[kStructureCount] = {
      "Base",        "Bank",           "Bots",     "BlackMarket", "Mines",   "Exchanger",
      "GreenMarket", "BossWeaknesses", "Campfire", "WinterShop",  "MedalShop"};
  const auto i = static_cast<std::size_t>(s);
  return i < kStructureCount ? names[i] : "";
}

void StructureDisplayButtonSystem::onAwake() {
  ecs::World& w = world();
  buttons_ = w.filter().with<FloatingButton, CanvasGroupComponent>().build();
  entering_ = w.filter().with<FloatingButtonTarget, TriggerEnterContact>().build();
  staying_ = w.filter().with<FloatingButtonTarget, TriggerStayContact>().build();
  leaving_ = w.filter().with<FloatingButtonTarget, TriggerExitContact>().build();
  cacheButtons();
  for (int s = 0; s < kStructureCount; ++s) ShowButton(static_cast<Structures>(s), false);
}

void StructureDisplayButtonSystem::refreshButtons() {
  cacheButtons();
  for (std::size_t i = 0; i < cachedButtons.size(); ++i)
    if (cachedButtons[i] != nullptr) ui::CanvasGroupExtension::SetActive(*cachedButtons[i], shown_[i]);
}

void StructureDisplayButtonSystem::cacheButtons() {
  // Cleared first so that no pointer to a button that has gone stays behind.
  cachedButtons.fill(nullptr);
  ecs::World& w = world();
  for (ecs::Entity e : buttons_) {
    const auto index = static_cast<std::size_t>(w.get<FloatingButton>(e).structure);
    if (index < cachedButtons.size()) cachedButtons[index] = w.get<CanvasGroupComponent>(e).canvasGroup;
  }
  buttonCount_ = buttons_.size();
}

void StructureDisplayButtonSystem::ShowButton(Structures structure, bool show, bool) {
  cacheButtons();
  const auto index = static_cast<std::size_t>(structure);
  if (index >= cachedButtons.size()) return;
  // Stored before the null test: a structure without a button now still has its state remembered
  // for refreshButtons.
  shown_[index] = show;
  if (cachedButtons[index] == nullptr) return;
  ui::CanvasGroupExtension::SetActive(*cachedButtons[index], show);
}

void StructureDisplayButtonSystem::onUpdate(float deltaTime) {
  ecs::World& w = world();
  if (buttons_.size() != buttonCount_) refreshButtons();
  bool changed = false;
  for (ecs::Entity e : entering_) {
    const Structures s = w.get<FloatingButtonTarget>(e).structure;
    ShowButton(s, true);
    w.remove<TriggerEnterContact>(e);
    log::debug("structure {} entered", structureName(s));
    changed = true;
  }
  if (changed) w.commit();

  for (ecs::Entity e : staying_) {
    const FloatingButtonTarget& target = w.get<FloatingButtonTarget>(e);
    if (target.transform == nullptr) continue;
    // Only the button of this structure follows it: two structures close together each keep theirs.
    for (ecs::Entity b : buttons_) {
      const FloatingButton& button = w.get<FloatingButton>(b);
      if (button.structure != target.structure) continue;
      ui::CanvasGroup* group = w.get<CanvasGroupComponent>(b).canvasGroup;
      ui::Widget* widget = group != nullptr ? group->owner : nullptr;
      if (widget == nullptr || widget->canvas() == nullptr) continue;
      const std::optional<glm::vec2> at = canvasPointOf(w, *widget->canvas(), target.transform->position());
      if (!at) continue;
      const glm::vec2 goal = *at + glm::vec2(button.offset.x, button.offset.y);
      glm::vec2& p = widget->rect.anchoredPosition;
      // canvasPointOf measures from the lower-left corner, so both anchors are pinned there to
      // make anchoredPosition count from the same origin.
      widget->rect.anchorMin = widget->rect.anchorMax = glm::vec2(0.0f);
      // Speed 10 at a deltaTime of 0.02 covers a fifth of the way, so 100 units left become 80.
      // The clamp keeps a long frame from overshooting: at 0.2 s the share would be 2, and the
      // button lands on the goal instead.
      p += (goal - p) * std::clamp(button.speed * deltaTime, 0.0f, 1.0f);
    }
  }

  changed = false;
  for (ecs::Entity e : leaving_) {
    ShowButton(w.get<FloatingButtonTarget>(e).structure, false);
    w.remove<TriggerExitContact>(e);
    changed = true;
  }
  if (changed) w.commit();
}

}  // namespace dh::game
