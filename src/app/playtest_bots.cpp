// The playtest bot and the bots a player buys: it weighs each bot row of the bot shop against what
// it would bring, sails to the shop's floating button when one pays back within its horizon and
// the wallet holds its price, opens the window, buys by clicks and closes it. The report adds what
// the bots brought in the run.
#include <array>

#include "app/playtest_bot.hpp"
#include "engine/scene/nav_agent.hpp"
#include "game/bots/bot_components.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/bots/bots_catching_system.hpp"
#include "game/economy/balance.hpp"

namespace dh::app::playtest {

namespace {
// A player wants a bot's price back within twenty minutes of play: about the time the boat's own
// upgrades take to pay back in the second quarter of the hour, and a bot keeps working after that.
constexpr double botHorizonSeconds = 20.0 * 60.0;
// How far back the player's income and its time sailing home are taken.
constexpr double botWindowSeconds = 10.0 * 60.0;
// A catcher bot's measured earnings replace the estimate from the fish once bots fished this long.
constexpr double measuredAfterBotSeconds = 120.0;
// The catchers' speed a player reads on the shop's boat before owning one (their agents' afterwards).
constexpr float catcherSpeedGuess = 18.0f;
// How often a player whose delivery boats sell for it sails home to shop: about as often as it sold
// its own holds in the first half hour without them.
constexpr double shopEverySeconds = 4.0 * 60.0;
// The fish an estimate looks at: the nearest to the shop that a catcher takes on.
constexpr std::size_t estimateFish = 10;

constexpr std::array<StatType, 4> botRows{StatType::catcherBotCount, StatType::catcherBotPower,
                                          StatType::deliveryBotCount, StatType::deliveryBotPower};

int levelOf(const Seen& seen, StatType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < seen.statLevels.size() ? std::max(seen.statLevels[i], 0) : 0;
}

// Whether the wallet holds every currency of the step from `level`.
bool affordable(StatType type, int level) {
  const game::CurrencyVariable* wallet = game::Variables::instance != nullptr ? game::Variables::instance->currency : nullptr;
  if (wallet == nullptr) return false;
  for (const game::CurrencyTuple& c : game::Balance::GetPrice(type, level).GetCurrencies()) {
    const game::CurrencyData* held = wallet->value().find(c.first);
    if (c.second > (held != nullptr ? held->value : 0.0f) + 1e-3f) return false;
  }
  return true;
}
}  // namespace

void Bot::noteBots(const Seen& seen) {
  const game::BotTally& tally = game::BotTally::run();
  if (!bots_.started) {
    bots_.started = true;
    bots_.lastMoney = seen.money;
    bots_.lastCatchMoney = tally.catchMoney;
    bots_.lastTime = now_;
    bots_.levels = seen.statLevels;
    return;
  }
  const double dt = now_ - bots_.lastTime;
  bots_.lastTime = now_;
  // The player's own income: what came into the wallet beyond the catchers' catches (a purchase
  // takes money out in its own frame and is not income).
  const double caught = tally.catchMoney - bots_.lastCatchMoney;
  bots_.income += std::max(0.0, seen.money - bots_.lastMoney - caught);
  bots_.lastMoney = seen.money;
  bots_.lastCatchMoney = tally.catchMoney;
  if (goal_ == Goal::sell) bots_.sellSeconds += dt;
  bots_.catcherSeconds += dt * levelOf(seen, StatType::catcherBotCount);
  if (bots_.window.empty() || now_ - bots_.window.back().t >= 30.0) {
    bots_.window.push_back({now_, bots_.income, bots_.sellSeconds, bots_.catcherSeconds, tally.catchMoney});
    while (bots_.window.size() > 2 && now_ - bots_.window[1].t >= botWindowSeconds) bots_.window.erase(bots_.window.begin());
  }
  for (StatType type : botRows) {
    const auto i = static_cast<std::size_t>(type);
    if (i >= seen.statLevels.size() || i >= bots_.levels.size() || seen.statLevels[i] <= bots_.levels[i]) continue;
    ++bots_.bought;
    if (!bots_.firstBought) bots_.firstBought = now_;
    add("botBought", fmt::format("{} level {}", game::statTypeName(type), seen.statLevels[i]));
  }
  bots_.levels = seen.statLevels;
  if (shop_ != Shop::closed) {
    bots_.lastShopVisit = now_;
    bots_.homeToShop = false;
  }
}

double Bot::catcherRate(float damage) const {
  // The nearest fish to the shop that a catcher of this damage takes on: each is its catch and
  // the sail out to it.
  ecs::World& w = runtime_.world();
  std::vector<std::pair<float, const game::FishComponent*>> fish;
  w.each<game::FishComponent>(w.filter().with<game::FishComponent, game::InitializedMarker, game::ActiveMarker>().build(),
                              [&](ecs::Entity, game::FishComponent& f) {
                                if (f.transform == nullptr || !game::BotsCatchingSystem::IsTarget(f, damage)) return;
                                const glm::vec3 p = f.transform->position();
                                fish.emplace_back(glm::distance(glm::vec2(p.x, p.z), bots_.shop), &f);
                              });
  std::sort(fish.begin(), fish.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (fish.size() > estimateFish) fish.resize(estimateFish);
  float speed = catcherSpeedGuess;
  w.each<game::BotComponent>(w.filter().with<game::BotComponent, game::CatcherBotComponent>().build(),
                             [&](ecs::Entity, game::BotComponent& b) {
                               if (b.agent != nullptr) speed = b.agent->speed;
                             });
  double money = 0.0, seconds = 0.0;
  for (const auto& [distance, f] : fish) {
    for (const game::Cost& c : f->cost)
      if (c.type == game::Currency::Type::Money) money += c.value;
    seconds += f->health / std::max(damage, 1.0f) + distance / std::max(speed, 1.0f);
  }
  return seconds > 0.0 ? money / seconds : 0.0;
}

double Bot::deliveryRate(const Seen& seen, float room) const {
  // A delivery boat saves the player trips home: with its room it carries away what the rods fill
  // while it sails a trip (twice the player's, at about half the speed); carrying all of it, the
  // player never sails home. The gain is the player's income over the share of time spent doing so.
  if (bots_.window.size() < 2 || seen.capacity <= 0.0f) return 0.0;
  const auto& first = bots_.window.front();
  const double span = now_ - first.t;
  if (span < 60.0) return 0.0;
  const double income = (bots_.income - first.income) / span;
  const double home = std::clamp((bots_.sellSeconds - first.sellSeconds) / span, 0.01, 0.99);
  const double carried = std::min(1.0, room * (1.0 - home) / (seen.capacity * 2.0 * home));
  return income * home * carried;
}

double Bot::botGain(const Seen& seen, StatType type) const {
  const int catchers = levelOf(seen, StatType::catcherBotCount);
  const int catcherPower = levelOf(seen, StatType::catcherBotPower);
  const float damage = game::Balance::GetValue(StatType::catcherBotPower, catcherPower);
  // A bot's measured earnings once the catchers fished a while; the fish's estimate before.
  double perBot = catcherRate(damage);
  double measuredShare = 1.0;
  if (bots_.window.size() >= 2) {
    const auto& first = bots_.window.front();
    const double botSeconds = bots_.catcherSeconds - first.catcherSeconds;
    if (botSeconds >= measuredAfterBotSeconds) {
      const double measured = (game::BotTally::run().catchMoney - first.catchMoney) / botSeconds;
      if (perBot > 0.0) measuredShare = measured / perBot;
      perBot = measured;
    }
  }
  const int deliveries = levelOf(seen, StatType::deliveryBotCount);
  const int deliveryPower = levelOf(seen, StatType::deliveryBotPower);
  const float room = game::Balance::GetValue(StatType::deliveryBotPower, deliveryPower);
  switch (type) {
    case StatType::catcherBotCount:
      return perBot;
    case StatType::catcherBotPower: {
      if (catchers == 0) return 0.0;
      const float stronger = game::Balance::GetValue(StatType::catcherBotPower, catcherPower + 1);
      return catchers * std::max(0.0, catcherRate(stronger) * measuredShare - perBot);
    }
    case StatType::deliveryBotCount:
      return deliveryRate(seen, room * static_cast<float>(deliveries + 1)) - deliveryRate(seen, room * static_cast<float>(deliveries));
    case StatType::deliveryBotPower: {
      if (deliveries == 0) return 0.0;
      const float bigger = game::Balance::GetValue(StatType::deliveryBotPower, deliveryPower + 1);
      return deliveryRate(seen, bigger * static_cast<float>(deliveries)) - deliveryRate(seen, room * static_cast<float>(deliveries));
    }
    default:
      return 0.0;
  }
}

std::optional<StatType> Bot::botWorthBuying(const Seen& seen, std::string* weighed) const {
  // The row that pays back soonest, among those that pay back within the horizon and that the
  // wallet covers now.
  std::optional<StatType> best;
  double bestPayback = botHorizonSeconds;
  for (StatType type : botRows) {
    const int level = levelOf(seen, type);
    if (level >= game::Balance::MaxLevel(type)) continue;
    const double gain = botGain(seen, type);
    const double payback = game::Balance::GetPrice(type, level)[game::Currency::Type::Money] / std::max(gain, 1e-9);
    const bool covered = affordable(type, level);
    if (weighed != nullptr)
      *weighed += fmt::format("{}{} {:.2f}/s pays back in {:.0f} s{}", weighed->empty() ? "" : "; ",
                              game::statTypeName(type), gain, std::min(payback, 1e9), covered ? "" : " (short)");
    if (gain <= 0.0 || !covered) continue;
    if (payback <= bestPayback) {
      bestPayback = payback;
      best = type;
    }
  }
  return best;
}

bool Bot::botShopErrand(const Seen& seen) {
  // A player whose delivery boats do the selling still sails home to shop now and then: the shop
  // opens at the base after a sale, and the boats keep the hold from ever filling.
  if (bots_.visit == BotVisit::none && levelOf(seen, StatType::deliveryBotCount) > 0 &&
      now_ - bots_.lastShopVisit > shopEverySeconds && !bases_.empty()) {
    if (!bots_.homeToShop) add("homeToShop", fmt::format("with {} money and {} in the hold", seen.money, seen.cargo));
    bots_.homeToShop = true;
  }
  if (bots_.homeToShop && now_ - bots_.lastShopVisit > shopEverySeconds + 120.0) {
    bots_.homeToShop = false;  // no way home: given up until the next time
    bots_.lastShopVisit = now_;
  }
  if (bots_.homeToShop && bots_.visit == BotVisit::none) {
    std::optional<std::pair<float, glm::vec2>> best;
    glm::vec2 base{0.0f};
    for (const glm::vec2 b : bases_)
      if (const auto way = wayTo(b); way && (!best || way->first < best->first)) {
        best = way;
        base = b;
      }
    if (!best) return false;
    target_ = best->second;
    waypoint_ = glm::distance(best->second, base) > 1e-3f;
    return true;
  }
  if (bots_.visit != BotVisit::sailing) return false;
  const auto way = wayTo(bots_.shop);
  if (!way) return false;
  target_ = way->second;
  // Right up to the shop: its trigger (6) is smaller than the distance the boat stops at over a fish.
  waypoint_ = true;
  return true;
}

bool Bot::botShop(const Seen& seen) {
  // The window is modal: while it shows, nothing else takes a press and the stick is held. One that
  // shows outside a visit (a press meant for something else landed on the shop's button) is closed.
  const bool windowShown = buttonShown("BotShopWindow");
  if ((bots_.visit == BotVisit::none || bots_.visit == BotVisit::sailing) && windowShown && now_ >= bots_.step) {
    click("BotShopWindow/Close");
    bots_.step = now_ + 0.4;
    return true;
  }
  if (bots_.visit == BotVisit::closing) {
    if (!windowShown) {
      bots_.visit = BotVisit::none;
      return false;
    }
    if (now_ >= bots_.step) {
      click("BotShopWindow/Close");
      bots_.step = now_ + 0.4;
    }
    return true;
  }
  if (bots_.visit == BotVisit::none || bots_.visit == BotVisit::sailing) {
    if (bots_.visit == BotVisit::none) {
      if (now_ < bots_.next || goal_ != Goal::fish || refuel_ || shop_ != Shop::closed) return false;
      bots_.next = now_ + 2.0;
      // In the A/B cohort without bots the shop is switched off and its rows hidden: nothing to sail to.
      if (!game::statOffered(StatType::catcherBotCount)) return false;
      ecs::World& w = runtime_.world();
      bool found = false;
      w.each<game::FloatingButtonTarget>(w.filter().with<game::FloatingButtonTarget>().build(),
                                         [&](ecs::Entity, game::FloatingButtonTarget& t) {
                                           if (t.structure != game::Structures::Bots || t.transform == nullptr ||
                                               !t.transform->object().activeInHierarchy())
                                             return;
                                           const glm::vec3 p = t.transform->position();
                                           bots_.shop = glm::vec2(p.x, p.z);
                                           found = true;
                                         });
      if (!found) return false;
      // Every five minutes the timeline shows how the rows weigh.
      std::string weighed;
      const bool noteWorth = now_ >= bots_.nextWorthNote;
      const auto row = botWorthBuying(seen, noteWorth ? &weighed : nullptr);
      if (noteWorth) {
        add("botWorth", weighed);
        bots_.nextWorthNote = now_ + 300.0;
      }
      if (!row) return false;
      bots_.visit = BotVisit::sailing;
      bots_.sailingSince = now_;
      add("botTrip", fmt::format("sailing to the bot shop for {} with {} money", game::statTypeName(*row), seen.money));
      return false;
    }
    // Sailing: the button floats once the boat is at the shop; a way that takes too long is given up.
    if (now_ - bots_.sailingSince > 120.0 || goal_ != Goal::fish) {
      add("botTripGivenUp", fmt::format("at ({:.0f}, {:.0f}), {:.0f} from the shop, goal {}", seen.boat.x, seen.boat.y,
                                        glm::distance(seen.boat, bots_.shop), goal_ == Goal::fish ? "fish" : "sell"));
      bots_.visit = BotVisit::none;
      bots_.next = now_ + 30.0;
      return false;
    }
    if (!buttonShown("BotsButton") || !click("BotsButton")) return false;
    bots_.visit = BotVisit::open;
    bots_.step = now_ + 0.6;
    bots_.presses = 0;
    return true;
  }
  if (now_ < bots_.step) return true;
  bots_.step = now_ + 0.4;
  if (bots_.visit == BotVisit::open) {
    const auto row = botWorthBuying(seen);
    SceneObject* window = runtime_.graph().find("BotsScreen/BotShopWindow");
    SceneObject* buy = nullptr;
    if (row && window != nullptr) {
      struct Walk {
        ecs::World& w;
        StatType type;
        SceneObject*& buy;
        void operator()(Transform& t) const {
          SceneObject& o = t.object();
          if (!o.isLive() || !o.activeSelf() || buy != nullptr) return;
          if (o.behaviour<Provider<game::ShopStatComponent>>() != nullptr && o.entity() &&
              w.get<game::ShopStatComponent>(o.entity()).type == type) {
            SceneObject* button = o.findDescendant("Buy");
            SceneObject* lock = button != nullptr ? button->findDescendant("Block") : nullptr;
            if (button != nullptr && !(lock != nullptr && game::isShown(lock))) buy = button;
            return;
          }
          for (Transform* c : t.children()) (*this)(*c);
        }
      };
      Walk{runtime_.world(), *row, buy}(window->transform());
    }
    if (buy != nullptr && bots_.presses < 8 && clickWidgetOf(*buy)) {
      ++bots_.presses;
      return true;
    }
    click("BotShopWindow/Close");
    add("botShop", fmt::format("closed after {} presses", bots_.presses));
    bots_.visit = BotVisit::closing;
    bots_.next = now_ + 20.0;
    return true;
  }
  return true;
}

json Bot::botReport() const {
  const game::BotTally& tally = game::BotTally::run();
  auto orNull = [](const std::optional<double>& t) { return t ? json(std::round(*t * 100.0) / 100.0) : json(nullptr); };
  return json{{"botCatches", tally.catches},
              {"botDeliveries", tally.deliveries},
              {"botMoney", std::round(tally.money * 100.0) / 100.0},
              {"botCatchMoney", std::round(tally.catchMoney * 100.0) / 100.0},
              {"botsBought", bots_.bought},
              {"firstBotBought", orNull(bots_.firstBought)}};
}

}  // namespace dh::app::playtest
