// The playtest bot at the mines and exchangers. While it fishes it weighs a detour to a mine (what
// the mine holds against what the detour's time would have brought, or an upgrade that pays back)
// and to an exchanger (a currency that the next level of a wanted stat asks for and the wallet
// lacks, bought with what the wallet can spare). At the structure it plays through the floating
// button and the window's buttons, as a player does.
#include <cmath>

#include "app/playtest_bot.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/widget.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/balance.hpp"
#include "game/mines/exchanger_components.hpp"
#include "game/mines/mine_balance.hpp"
#include "game/mines/mine_components.hpp"

namespace dh::app::playtest {

namespace {
using game::Currency;

// How long a mine's income would take to fill its store, in minutes, before more room pays: the
// bot comes by about this often.
constexpr float roomMinutes = 10.0f;
// An income step pays when its added income brings its money price back within this many minutes.
constexpr float paybackMinutes = 20.0f;
// Money upgrades take at most this share of the wallet: the stats and gates come first.
constexpr double upgradeShare = 0.5;
// A structure just visited (or not reached) is left alone this long.
constexpr double restSeconds = 120.0;
constexpr double giveUpSeconds = 90.0;
constexpr int maxPressesAVisit = 12;

ui::Widget* widgetAt(const std::vector<ui::Canvas*>& canvases, const std::string& path) {
  for (ui::Canvas* c : canvases)
    if (ui::Widget* w = findWidget(c->root(), path)) return w;
  return nullptr;
}

bool pressable(const std::vector<ui::Canvas*>& canvases, const std::string& path) {
  ui::Widget* w = widgetAt(canvases, path);
  return w != nullptr && w->activeInHierarchy() && w->button() != nullptr && w->button()->interactable;
}

float held(Currency::Type type) {
  const game::Variables* vars = game::Variables::instance;
  if (vars == nullptr || vars->currency == nullptr) return 0.0f;
  const game::CurrencyData* data = vars->currency->value().find(type);
  return data != nullptr ? static_cast<float>(data->value) : 0.0f;
}

glm::vec2 siteOf(const Transform* t) {
  const glm::vec3 p = t->position();
  return {p.x, p.z};
}

enum class MineUpgrade { none, income, capacity };

// The upgrade of the mine that pays now. More room when the income would fill the store within
// `roomMinutes` (or the mine earns nothing yet and only room is for sale), else more income when it
// pays back within `paybackMinutes`. A step paid in anything but money (the metals) pays whenever
// the wallet covers it: the bot has no other use for metals.
MineUpgrade upgradeThatPays(game::MineComponent& mine, double money) {
  if (!mine.income || !mine.capacity) return MineUpgrade::none;
  const game::MineKind& kind = game::MineBalance::kind(mine.mineName);
  auto affordable = [money](const game::Price& price) {
    for (const game::Cost& c : price.GetCostCurrencies()) {
      if (c.type == Currency::Type::Money ? c.value > money * upgradeShare : c.value > held(c.type)) return false;
    }
    return true;
  };
  const int incomeLevel = mine.income->CurrentLevel();
  const int capacityLevel = mine.capacity->CurrentLevel();
  const float perMinute = mine.income->value / (mine.inHours ? 60.0f : 1.0f);
  const bool roomFor = capacityLevel < kind.maxLevel &&
                       affordable(game::MineBalance::capacityPrice(kind, capacityLevel));
  if (roomFor && perMinute > 0.0f && mine.capacity->value < perMinute * roomMinutes) return MineUpgrade::capacity;
  if (incomeLevel < kind.maxLevel) {
    const game::Price price = game::MineBalance::incomePrice(kind, incomeLevel);
    const float gain = (game::MineBalance::incomeValue(kind, incomeLevel + 1) - mine.income->value) /
                       (mine.inHours ? 60.0f : 1.0f);
    const float moneyAsked = price[Currency::Type::Money];
    const bool pays = mine.mineCurrencyType != Currency::Type::Money || moneyAsked <= gain * paybackMinutes;
    if (pays && affordable(price)) return MineUpgrade::income;
  }
  return MineUpgrade::none;
}
}  // namespace

std::vector<Bot::ExchangeNeed> Bot::exchangeNeeds(const Seen& seen) const {
  // The money a unit of each currency costs at the dearest exchanger that sells it for money: a
  // step whose special fish would cost more than `exchangeShare` times its own money is not worth
  // it (a rod is: 2,500 money and 2 SpecialFish4 at 4,000; half a unit of speed for 3 is not).
  constexpr float exchangeShare = 5.0f;
  ecs::World& w = runtime_.world();
  std::vector<std::pair<Currency::Type, float>> moneyPerUnit;
  for (ecs::Entity e : w.filter().with<game::ExchangerComponent>().build())
    for (const game::ExchangeData& offer : w.get<game::ExchangerComponent>(e).exhangeList) {
      if (offer.fromCurrencyType != Currency::Type::Money || offer.toValue <= 0.0f) continue;
      const float unit = offer.fromValue / offer.toValue;
      auto it = std::find_if(moneyPerUnit.begin(), moneyPerUnit.end(),
                             [&](const auto& p) { return p.first == offer.toCurrencyType; });
      if (it == moneyPerUnit.end())
        moneyPerUnit.emplace_back(offer.toCurrencyType, unit);
      else
        it->second = std::max(it->second, unit);
    }
  std::vector<ExchangeNeed> needs;
  for (const StatType stat : wanted) {
    const auto i = static_cast<std::size_t>(stat);
    if (i >= seen.statLevels.size() || seen.statLevels[i] < 0) continue;
    const int level = seen.statLevels[i];
    if (level >= game::Balance::MaxLevel(stat)) continue;
    const game::Price price = game::Balance::GetPrice(stat, level);
    const float money = price[Currency::Type::Money];
    float exchanged = 0.0f;
    std::vector<ExchangeNeed> lacking;
    for (const game::Cost& c : price.GetCostCurrencies()) {
      if (c.type == Currency::Type::Money || c.value <= held(c.type)) continue;
      lacking.push_back({c.type, c.value, static_cast<double>(money)});
      for (const auto& [type, unit] : moneyPerUnit)
        if (type == c.type) exchanged += (c.value - held(c.type)) * unit;
    }
    if (exchanged <= exchangeShare * money) needs.insert(needs.end(), lacking.begin(), lacking.end());
  }
  return needs;
}

double Bot::moneyPerSecond() const {
  constexpr double window = 300.0;
  double gained = 0.0;
  double from = now_;
  for (std::size_t i = samples_.size(); i > 1 && samples_[i - 1].t > now_ - window; --i) {
    gained += std::max(0.0, samples_[i - 1].money - samples_[i - 2].money);
    from = samples_[i - 2].t;
  }
  return now_ > from ? gained / (now_ - from) : 0.0;
}

bool Bot::minesErrand(const Seen& seen) {
  if (mineVisit_ != MineVisit::closed || shop_ != Shop::closed || bank_ != Bank::closed || now_ < mineNext_) {
    mineErrandSite_.reset();
    return false;
  }
  auto resting = [&](glm::vec2 site) {
    for (const auto& [at, until] : mineSitesResting_)
      if (glm::distance(at, site) < 1.0f && now_ < until) return true;
    return false;
  };
  ecs::World& w = runtime_.world();
  const float speed = std::max(seen.speed, 1.0f);
  struct Candidate {
    glm::vec2 site;
    float distance;
    glm::vec2 firstStep;
    std::string why;
  };
  std::optional<Candidate> best;
  auto consider = [&](glm::vec2 site, const std::function<std::string(float)>& worth) {
    if (resting(site)) return;
    if (best && glm::distance(seen.boat, site) >= best->distance) return;
    const auto way = wayTo(site);
    if (!way || (best && way->first >= best->distance)) return;
    std::string why = worth(way->first);
    if (!why.empty()) best = Candidate{site, way->first, way->second, std::move(why)};
  };
  const double perSecond = moneyPerSecond();
  for (ecs::Entity e : w.filter().with<game::MineComponent>().build()) {
    game::MineComponent& mine = w.get<game::MineComponent>(e);
    if (mine.transform == nullptr || !mine.capacity) continue;
    consider(siteOf(mine.transform), [&](float distance) -> std::string {
      const float store = mine.currentValue();
      const float detourSeconds = 2.0f * distance / speed;
      if (upgradeThatPays(mine, seen.money) != MineUpgrade::none)
        return fmt::format("{}: an upgrade that pays", mine.mineName);
      if (store <= 0.0f) return {};
      // Money against what the detour's time would have fished; a metal once it is half full,
      // since a full mine stops.
      if (mine.mineCurrencyType == Currency::Type::Money ? store >= detourSeconds * perSecond
                                                         : store >= 0.5f * mine.capacity->value)
        return fmt::format("{}: {:.1f} {} stored, {:.0f} s there and back", mine.mineName, store,
                           game::currencyTypeName(mine.mineCurrencyType), detourSeconds);
      return {};
    });
  }
  const std::vector<ExchangeNeed> needs = exchangeNeeds(seen);
  if (!needs.empty()) {
    for (ecs::Entity e : w.filter().with<game::ExchangerComponent>().build()) {
      const game::ExchangerComponent& exchanger = w.get<game::ExchangerComponent>(e);
      if (exchanger.transform == nullptr) continue;
      consider(siteOf(exchanger.transform), [&](float) -> std::string {
        for (const ExchangeNeed& need : needs)
          for (const game::ExchangeData& offer : exchanger.exhangeList) {
            if (offer.toCurrencyType != need.currency || offer.toValue <= 0.0f) continue;
            // The whole shortfall at once, or the trip is wasted.
            const float presses = std::ceil((need.asked - held(need.currency)) / offer.toValue);
            const double paid = static_cast<double>(presses * offer.fromValue);
            const bool canPay = offer.fromCurrencyType == Currency::Type::Money
                                    ? seen.money - paid >= need.moneyKept
                                    : held(offer.fromCurrencyType) >= paid;
            if (canPay)
              return fmt::format("{} {} for {:.0f} {}", need.asked, game::currencyTypeName(need.currency), paid,
                                 game::currencyTypeName(offer.fromCurrencyType));
          }
        return {};
      });
    }
  }
  if (!best) {
    mineErrandSite_.reset();
    return false;
  }
  if (!mineErrandSite_ || glm::distance(*mineErrandSite_, best->site) > 1.0f) {
    mineErrandSite_ = best->site;
    mineErrandSince_ = now_;
    add("mineTrip", best->why);
  } else if (now_ - mineErrandSince_ > giveUpSeconds) {
    // Not reached (a shore in the way, the button never showed): tried again later.
    add("mineTrip", "given up: not reached");
    mineSitesResting_.emplace_back(best->site, now_ + restSeconds * 5.0);
    mineErrandSite_.reset();
    return false;
  }
  target_ = best->firstStep;
  waypoint_ = glm::distance(best->firstStep, best->site) > 1e-3f;
  return true;
}

void Bot::mineUpgrades(const Seen& seen) {
  ecs::World& w = runtime_.world();
  for (ecs::Entity e : w.filter().with<game::MineInterfaceComponent>().build()) {
    const game::MineInterfaceComponent& ui = w.get<game::MineInterfaceComponent>(e);
    game::MineComponent* mine = w.isAlive(ui.mineProvider) ? w.tryGet<game::MineComponent>(ui.mineProvider) : nullptr;
    if (mine == nullptr || !mine->income || !mine->capacity) continue;
    const int levels = mine->income->CurrentLevel() + mine->capacity->CurrentLevel();
    if (mineUpgradePresses_ > 0 && levels > mineLevelsBefore_) {
      ++mineUpgrades_;
      add("mineUpgrade", fmt::format("{} income level {}, capacity level {}", mine->mineName,
                                     mine->income->CurrentLevel(), mine->capacity->CurrentLevel()));
    }
    if (mineUpgradePresses_ >= maxPressesAVisit) break;
    const MineUpgrade upgrade = upgradeThatPays(*mine, seen.money);
    const char* row = upgrade == MineUpgrade::income     ? "MineWindow/Income/Buy"
                      : upgrade == MineUpgrade::capacity ? "MineWindow/Capacity/Buy"
                                                         : nullptr;
    if (row != nullptr && pressable(topmostFirst_, row) && click(row)) {
      mineLevelsBefore_ = levels;
      ++mineUpgradePresses_;
      return;
    }
    break;
  }
  mineVisit_ = MineVisit::closing;
}

bool Bot::mines(const Seen& seen) {
  ecs::World& w = runtime_.world();
  if (mineVisit_ == MineVisit::closed) {
    if (shop_ != Shop::closed || bank_ != Bank::closed || now_ < mineNext_) return false;
    const bool mine = buttonShown("MineButton");
    if (!mine && !buttonShown("ExchangerButton")) return false;
    // The structure the button belongs to is the one the boat is nearest to.
    std::optional<glm::vec2> site;
    auto nearer = [&](const Transform* t) {
      if (t != nullptr && (!site || glm::distance(siteOf(t), seen.boat) < glm::distance(*site, seen.boat)))
        site = siteOf(t);
    };
    if (mine)
      w.each<game::MineComponent>(w.filter().with<game::MineComponent>().build(),
                                  [&](ecs::Entity, game::MineComponent& m) { nearer(m.transform); });
    else
      w.each<game::ExchangerComponent>(w.filter().with<game::ExchangerComponent>().build(),
                                       [&](ecs::Entity, game::ExchangerComponent& x) { nearer(x.transform); });
    // On the way to another structure the one passed is left for later: the Shelf exchanger on the
    // way to the Storm exchanger once held the bot back for good (each look there ended the trip).
    if (site && mineErrandSite_ && glm::distance(*site, *mineErrandSite_) > 1.0f) return false;
    if (click(mine ? "MineButton" : "ExchangerButton")) {
      mineVisit_ = mine ? MineVisit::mineOpen : MineVisit::exchangerOpen;
      mineStep_ = now_ + 0.6;
      mineUpgradePresses_ = 0;
      exchangePending_.reset();
      // Rested after this visit.
      if (site) mineSitesResting_.emplace_back(*site, now_ + restSeconds);
      mineErrandSite_.reset();
      return true;
    }
    return false;
  }
  if (now_ < mineStep_) return true;
  mineStep_ = now_ + 0.4;
  switch (mineVisit_) {
    case MineVisit::mineOpen: {
      // The store the window shows, collected when the button takes the press.
      mineStoreBefore_ = -1.0f;
      for (ecs::Entity e : w.filter().with<game::MineInterfaceComponent>().build()) {
        const game::MineInterfaceComponent& ui = w.get<game::MineInterfaceComponent>(e);
        if (game::MineComponent* m = w.isAlive(ui.mineProvider) ? w.tryGet<game::MineComponent>(ui.mineProvider) : nullptr) {
          mineCollecting_ = ui.mineProvider;
          mineStoreBefore_ = m->currentValue();
        }
      }
      mineVisit_ = MineVisit::mineCollected;
      if (mineStoreBefore_ > 0.0f && pressable(topmostFirst_, "MineWindow/Collect") && click("MineWindow/Collect"))
        mineVisit_ = MineVisit::mineCollecting;
      return true;
    }
    case MineVisit::mineCollecting: {
      game::MineComponent* m = w.isAlive(mineCollecting_) ? w.tryGet<game::MineComponent>(mineCollecting_) : nullptr;
      if (m != nullptr && m->currentValue() < mineStoreBefore_) {
        ++mineCollects_;
        add("mineCollect", fmt::format("{}: {:.2f} {}", m->mineName, mineStoreBefore_,
                                       game::currencyTypeName(m->mineCurrencyType)));
      }
      mineVisit_ = MineVisit::mineCollected;
      return true;
    }
    case MineVisit::mineCollected:
      mineUpgrades(seen);
      return true;
    case MineVisit::exchangerOpen: {
      if (exchangePending_) {
        if (held(exchangePending_->currency) > exchangeBefore_) {
          ++exchanges_;
          add("exchange", fmt::format("{} now {}", game::currencyTypeName(exchangePending_->currency),
                                      held(exchangePending_->currency)));
        }
        exchangePending_.reset();
      }
      if (mineUpgradePresses_ < maxPressesAVisit) {
        const std::vector<ExchangeNeed> needs = exchangeNeeds(seen);
        for (ecs::Entity e : w.filter().with<game::ExchangerEntryComponent>().build()) {
          const game::ExchangerEntryComponent& entry = w.get<game::ExchangerEntryComponent>(e);
          if (entry.exchange == nullptr || entry.exchange->owner == nullptr || !entry.exchange->interactable) continue;
          const auto need = std::find_if(needs.begin(), needs.end(), [&](const ExchangeNeed& n) {
            if (n.currency != entry.toCurrencyType) return false;
            return entry.fromCurrencyType == Currency::Type::Money ? seen.money - entry.fromValue >= n.moneyKept
                                                                   : held(entry.fromCurrencyType) >= entry.fromValue;
          });
          if (need == needs.end() || !entry.exchange->owner->activeInHierarchy()) continue;
          const glm::vec2 centre = entry.exchange->owner->screenRect().center();
          input_.injectPointerDown(centre);
          input_.injectPointerUp(centre);
          exchangePending_ = *need;
          exchangeBefore_ = held(need->currency);
          ++mineUpgradePresses_;
          return true;
        }
      }
      mineVisit_ = MineVisit::exchangerDone;
      return true;
    }
    case MineVisit::exchangerDone:
      click("ExchangerWindow/Close");
      break;
    case MineVisit::closing:
      click("MineWindow/Close");
      break;
    case MineVisit::closed:
      break;
  }
  mineVisit_ = MineVisit::closed;
  mineNext_ = now_ + 30.0;  // not again at once: the boat sails on
  return true;
}

}  // namespace dh::app::playtest
