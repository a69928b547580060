// The bot's errands at the structures whose windows open from a floating button.
#include "app/playtest_bot.hpp"

#include "engine/ui/canvas_group.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::app::playtest {

bool Bot::buttonShown(const std::string& path) const {
  for (ui::Canvas* c : topmostFirst_) {
    ui::Widget* w = findWidget(c->root(), path);
    if (w == nullptr || !w->activeInHierarchy()) continue;
    const ui::CanvasGroup* group = w->canvasGroup();
    return group == nullptr || (group->alpha > 0.0f && group->interactable && group->blocksRaycasts);
  }
  return false;
}

std::optional<glm::vec2> Bot::structureSite(game::Structures structure) const {
  ecs::World& w = runtime_.world();
  std::optional<glm::vec2> site;
  w.each<game::FloatingButtonTarget>(w.filter().with<game::FloatingButtonTarget>().build(),
                                     [&](ecs::Entity, game::FloatingButtonTarget& t) {
                                       if (t.structure != structure || t.transform == nullptr) return;
                                       const glm::vec3 p = t.transform->position();
                                       site = glm::vec2(p.x, p.z);
                                     });
  return site;
}

bool Bot::bankErrand(const Seen& seen) {
  if (bank_ != Bank::closed || now_ < bankNext_ || seen.bankCapacity <= 0.0f || seen.bank < seen.bankCapacity) {
    bankSailing_ = false;
    return false;
  }
  const std::optional<glm::vec2> site = structureSite(game::Structures::Bank);
  if (!site) return false;
  const auto way = wayTo(*site);
  if (!way) return false;
  target_ = way->second;
  // Right up to the bank: its trigger is smaller than the distance the boat stops at over a fish
  // once the fishing ring has grown.
  waypoint_ = true;
  if (!bankSailing_) add("bankTrip", fmt::format("sailing to the full bank ({} of {})", seen.bank, seen.bankCapacity));
  bankSailing_ = true;
  return true;
}

}  // namespace dh::app::playtest
