/*
 * Fills the mines with what they earned since their last crediting and shows the result on their
 * gauges. onAwake gives each mine its attributes and has its saved amount loaded; from then on
 * onUpdate passes the result of rateOf to credit and draws the new amount with drawFill. Amounts
 * grow with the time passed on the device clock, not with the frames, so a mine is also credited
 * for the time the game was closed. The attributes have to exist first, since loading, crediting
 * and drawing all read the capacity.
 */
#include "game/mines/mine_update_system.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/culture.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/tween_binding.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/image.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/economy/attribute.hpp"
#include "game/mines/mine_balance.hpp"
#include "game/mines/mine_components.hpp"
#include "game/mines/mines_analytics.hpp"
#include "game/mines/resource_income_helper.hpp"
#include "game/state/date_time_extensions.hpp"

namespace dh::game {

MineUpdateSystem::~MineUpdateSystem() {
  // Another world may have connected itself since, and its connection has to stay. connected_ is
  // tested first because a system that never awoke has nothing to undo.
  if (connected_ && minesAnalyticsWorld() == &world()) connectMinesAnalytics(nullptr);
}

void MineUpdateSystem::onAwake() {
  // The world with mines reports the mines', exchangers' and upgrades' events.
  connectMinesAnalytics(&world());
  connected_ = true;
  mines_ = world().filter().with<MineComponent>().build();
  for (ecs::Entity e : mines_) {
    MineComponent& mine = world().get<MineComponent>(e);
    createAttributes(mine);
    // Forces a fresh load at the next read, now that there is a capacity to bound the saved
    // amount.
    mine.reload();
    drawFill(mine);
  }
}

void MineUpdateSystem::createAttributes(MineComponent& mine) {
  const MineKind& kind = MineBalance::kind(mine.mineName);
  // The lambdas below copy this pointer; it stays valid because the kinds are built once and kept
  // until the program ends.
  const MineKind* k = &kind;
  auto income = std::make_shared<Attribute>(
      "income", mine.mineName + "income", [k](int level) { return MineBalance::incomeValue(*k, level); },
      [k](int level) { return MineBalance::incomePrice(*k, level); }, kind.maxLevel, 0, "");
  income->displayName = "income";
  income->description =
      kind.family == MineFamily::Table || !mine.inHours ? "Income per minute" : "Income per hour";
  income->icon = mine.incomeIcon;
  auto capacity = std::make_shared<Attribute>(
      "capacity", mine.mineName + "capacity", [k](int level) { return MineBalance::capacityValue(*k, level); },
      [k](int level) { return MineBalance::capacityPrice(*k, level); }, kind.maxLevel, 0, "");
  capacity->displayName = "capacity";
  capacity->description = kind.capacityDescription;
  capacity->icon = mine.capacityIcon;
  if (kind.recordsCurves()) {
    // The attribute outlives no mine: the component holds it, and the graphs sit next to it.
    Attribute* a = income.get();
    std::vector<glm::vec2>* levels = &mine.levelGraph;
    std::vector<glm::vec2>* incomes = &mine.incomeGraph;
    // The attribute is captured as a raw pointer: a shared_ptr held by its own callback would keep
    // it alive forever.
    income->addOnUpgrade([a, levels, incomes] {
      const float t = ResourceIncomeHelper::playTime();
      levels->emplace_back(t, static_cast<float>(a->currentLevel));
      incomes->emplace_back(t, a->value);
    });
  }
  mine.income = std::move(income);
  mine.capacity = std::move(capacity);
}

float MineUpdateSystem::rateOf(MineComponent& mine) {
  const float income = mine.income ? mine.income->value : 0.0f;
  return income * BoatStats::GetGlobalMinesPower() * BoatStats::GetSpecialMinesPower(mine.mineCurrencyType) *
         ResourceIncomeHelper::minesKoef();
}

void MineUpdateSystem::credit(MineComponent& mine, double now, float rate) {
  credit(mine, now, rate, Culture::current());
}

void MineUpdateSystem::credit(MineComponent& mine, double now, float rate, const Culture& culture) {
  const double last = mine.last();
  // The first crediting only starts the clock; counting from 0 would credit all the time since the
  // year 1.
  if (last == 0.0) {
    mine.setLast(now, culture);
    return;
  }
  // A clock set back: the store and the latest moment seen stay as they are.
  if (now < last) return;
  const double perUnit = mine.inHours ? 3600.0 : 60.0;
  const float cap = std::max(mine.capacity ? mine.capacity->value : 0.0f, 0.0f);
  // Worked in double: a present-day date in seconds from the year 1 is above 60 billion, where
  // neighbouring floats lie 4096 apart. At 30 a minute, 100 seconds give 50; with 20 stored and a
  // capacity of 60 the mine ends at 60.
  const float credited = static_cast<float>(static_cast<double>(rate) * (now - last) / perUnit);
  float value = mine.currentValue() + (std::isfinite(credited) ? credited : 0.0f);
  value = std::clamp(value, 0.0f, cap);
  if (value != mine.currentValue()) mine.setCurrentValue(value);
  // Moved on for a full mine too, so the time it spent full is not paid out after it is emptied.
  mine.setLast(now, culture);
}

void MineUpdateSystem::drawFill(MineComponent& mine) {
  const float cap = mine.capacity ? mine.capacity->value : 0.0f;
  // Without capacity the share would divide by 0 and an empty mine would count as full.
  if (cap == 0.0f) return;
  const float share = mine.currentValue() / cap;
  // A gauge still moving is left to finish; a later call starts a new move if more than 0.01
  // remains.
  if (ui::Image* gauge = mine.mineImageFill;
      gauge != nullptr && std::abs(gauge->fillAmount() - share) > 0.01f && !mine.fillTween.isActive()) {
    mine.fillTween = tween::tweens().value(gauge->fillAmount(), share, 0.5f,
                                           [gauge](float v) { gauge->setFillAmount(v); });
    // The tween writes into the gauge: it ends when the mine's object goes.
    if (mine.transform != nullptr)
      bindTo(mine.fillTween, mine.transform->object());
    else
      mine.fillTween.setTarget(gauge);
  }
  const bool full = mine.currentValue() >= cap;
  if (full != mine.isPlaying) {
    mine.isPlaying = full;
    if (mine.animCircle != nullptr) mine.animCircle->object().setActive(full);
  }
}

void MineUpdateSystem::onUpdate(float deltaTime) {
  ecs::World& w = world();
  const std::int64_t frame = time().frameCount;
  // Every mine once in 50 frames, at its own offset: ((frame - i) mod 50) = 0.
  const std::int64_t first = ((frame % kCreditFrames) + kCreditFrames) % kCreditFrames;
  const double now = DateTimeExtensions::TotalSeconds(Clock::device().utcNow());
  const Culture& culture = Culture::current();
  std::int64_t i = 0;
  for (ecs::Entity e : mines_) {
    MineComponent& mine = w.get<MineComponent>(e);
    // In frame 103 first is 3, so the mines counted 3, 53, 103 and so on have their turn.
    if (i % kCreditFrames == first) {
      credit(mine, now, rateOf(mine), culture);
      drawFill(mine);
    }
    if (mine.isPlaying && mine.animCircle != nullptr)
      mine.animCircle->rotate(glm::angleAxis(glm::radians(90.0f * deltaTime), glm::vec3(0.0f, 1.0f, 0.0f)));
    ++i;
  }
}

}  // namespace dh::game
