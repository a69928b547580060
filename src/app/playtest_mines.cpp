// The playtest bot at the mines and exchangers: when its way passes a mine it opens the mine's
// window, collects what the mine holds and buys an upgrade it can pay; at an exchanger it trades for
// a currency that one of its wanted prices asks for and its wallet lacks. All by clicks.
#include "app/playtest_bot.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/widget.hpp"
#include "game/economy/balance.hpp"
#include "game/mines/exchanger_components.hpp"

namespace dh::app::playtest {

namespace {
// The widget at `path` under one of the canvases, or nullptr.
ui::Widget* widgetAt(const std::vector<ui::Canvas*>& canvases, const std::string& path) {
  for (ui::Canvas* c : canvases)
    if (ui::Widget* w = findWidget(c->root(), path)) return w;
  return nullptr;
}

bool shownButton(const std::vector<ui::Canvas*>& canvases, const std::string& path) {
  const ui::Widget* w = widgetAt(canvases, path);
  if (w == nullptr || !w->activeInHierarchy()) return false;
  const ui::CanvasGroup* g = w->canvasGroup();
  return g == nullptr || (g->alpha > 0.0f && g->interactable);
}

bool pressable(const std::vector<ui::Canvas*>& canvases, const std::string& path) {
  ui::Widget* w = widgetAt(canvases, path);
  return w != nullptr && w->activeInHierarchy() && w->button() != nullptr && w->button()->interactable;
}
}  // namespace

bool Bot::mines(const Seen& seen) {
  if (mineVisit_ == MineVisit::closed) {
    if (shop_ != Shop::closed || bank_ != Bank::closed || now_ < mineNext_) return false;
    if (shownButton(topmostFirst_, "MineButton") && click("MineButton")) {
      mineVisit_ = MineVisit::mineOpen;
      mineStep_ = now_ + 0.6;
      return true;
    }
    if (shownButton(topmostFirst_, "ExchangerButton") && click("ExchangerButton")) {
      mineVisit_ = MineVisit::exchangerOpen;
      mineStep_ = now_ + 0.6;
      return true;
    }
    return false;
  }
  if (now_ < mineStep_) return true;
  mineStep_ = now_ + 0.4;
  if (mineVisit_ == MineVisit::mineOpen) {
    if (pressable(topmostFirst_, "MineWindow/Collect") && click("MineWindow/Collect")) {
      ++mineCollects_;
      add("mine", fmt::format("collected with {} money", seen.money));
      mineVisit_ = MineVisit::mineCollected;
      return true;
    }
    mineVisit_ = MineVisit::mineCollected;
    return true;
  }
  if (mineVisit_ == MineVisit::mineCollected) {
    // An upgrade pays when the wallet can pay it: the income first, then room for it.
    for (const char* row : {"MineWindow/Income/Buy", "MineWindow/Capacity/Buy"})
      if (pressable(topmostFirst_, row) && click(row)) {
        add("mine", std::string("upgraded ") + row);
        mineVisit_ = MineVisit::mineUpgraded;
        return true;
      }
    mineVisit_ = MineVisit::mineUpgraded;
    return true;
  }
  if (mineVisit_ == MineVisit::exchangerOpen) {
    // The rows of the list, in order: the first whose gain a wanted stat's price asks for and the
    // wallet lacks, and whose button is pressable.
    const game::CurrencyVariable* wallet = game::Variables::instance != nullptr ? game::Variables::instance->currency : nullptr;
    ecs::World& w = runtime_.world();
    int index = 0;
    for (ecs::Entity e : w.filter().with<game::ExchangerEntryComponent>().build()) {
      const game::ExchangerEntryComponent& entry = w.get<game::ExchangerEntryComponent>(e);
      ++index;
      if (wallet == nullptr || entry.exchange == nullptr || !entry.exchange->interactable) continue;
      bool wanted = false;
      for (StatType stat : {StatType::cargo, StatType::power, StatType::speed, StatType::crewSize, StatType::radius,
                            StatType::teamBuilding, StatType::health}) {
        const game::Price price = game::Balance::GetPrice(stat, -1);
        const float asked = price[entry.toCurrencyType];
        if (entry.toCurrencyType != game::Currency::Type::Money && asked > wallet->Get(entry.toCurrencyType))
          wanted = true;
      }
      if (!wanted || entry.exchange->owner == nullptr) continue;
      const glm::vec2 centre = entry.exchange->owner->screenRect().center();
      input_.injectPointerDown(centre);
      input_.injectPointerUp(centre);
      ++exchanges_;
      add("exchange", fmt::format("row {} for {}", index, game::currencyTypeName(entry.toCurrencyType)));
      break;
    }
    mineVisit_ = MineVisit::exchangerDone;
    return true;
  }
  click(mineVisit_ == MineVisit::exchangerDone ? "ExchangerWindow/Close" : "MineWindow/Close");
  mineVisit_ = MineVisit::closed;
  mineNext_ = now_ + 30.0;  // not again at once: the boat sails on
  return true;
}

}  // namespace dh::app::playtest
