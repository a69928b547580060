#include "app/playtest.hpp"
#include "app/analytics_setup.hpp"

#include "app/playtest_bot.hpp"
#include "app/playtest_rules.hpp"

#include <fmt/format.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <vector>

#include "game/economy/balance.hpp"
#include "game/framework/play_hold.hpp"

namespace dh::app {

namespace playtest {

void Bot::lookUp() {
  SceneGraph& graph = runtime_.graph();
  lookedUpAt_ = graph.structureVersion();
  // The screen canvases from the graph's list of canvas parts, again only when parts came or went
  // or objects changed places: in scene order, as a walk from the roots meets them.
  if (canvasGraph_ != &graph) {
    canvasGraph_ = &graph;
    canvasList_ = graph.trackParts(typeid(CanvasPart));
    canvasPartsSeen_ = 0;
  }
  if (canvasPartsSeen_ != graph.partsVersion() || canvasOrderSeen_ != graph.orderVersion()) {
    canvasPartsSeen_ = graph.partsVersion();
    canvasOrderSeen_ = graph.orderVersion();
    std::vector<std::pair<std::vector<std::uint32_t>, CanvasPart*>> keyed;
    for (Part* p : graph.trackedParts(canvasList_)) {
      SceneObject& o = p->object();
      if (o.part<CanvasPart>() != p || o.part<render::WorldCanvasPart>() != nullptr) continue;
      keyed.emplace_back(std::vector<std::uint32_t>{}, static_cast<CanvasPart*>(p));
      graph.hierarchyKey(o, keyed.back().first);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    screenCanvases_.clear();
    for (const auto& [key, canvas] : keyed) screenCanvases_.push_back(canvas);
  }
  // The lose window and the start wall stay while their objects live; the scene is walked for them
  // only while one is missing (the scenes are still loading).
  auto alive = [&](ObjectId id) {
    const SceneObject* o = graph.get(id);
    return o != nullptr && o->isLive();
  };
  if (loseWindow_ != nullptr && !alive(loseWindowObject_)) loseWindow_ = nullptr;
  if (startWall_ != nullptr && !alive(startWallObject_)) startWall_ = nullptr;
  if (loseWindow_ == nullptr || startWall_ == nullptr) {
    struct Walk {
      Bot& bot;
      void operator()(Transform& t) {
        SceneObject& o = t.object();
        if (!o.isLive()) return;
        if (bot.loseWindow_ == nullptr && (bot.loseWindow_ = o.behaviour<game::UILoseWindow>()) != nullptr)
          bot.loseWindowObject_ = o.id();
        if (bot.startWall_ == nullptr && (bot.startWall_ = o.behaviour<game::FillCargoToContin>()) != nullptr)
          bot.startWallObject_ = o.id();
        for (Transform* child : t.children()) (*this)(*child);
      }
    };
    for (Transform* root : graph.roots()) Walk{*this}(*root);
  }
  SceneObject* panel = graph.find("ShopScreen/BankPanel");
  bankPanel_ = panel != nullptr ? panel->behaviour<game::OfflineReward>() : nullptr;
  // The globals come with the scenes that declare them, which changed the structure too.
  ecs::Globals& globals = runtime_.world().globals();
  cargoVariable_ = dynamic_cast<ecs::GlobalVariable<float>*>(globals.findByName("boatCurrentCargo"));
  fuelVariable_ = dynamic_cast<ecs::GlobalVariable<float>*>(globals.findByName("boatCurrentFuel"));
  levelVariable_ = dynamic_cast<ecs::GlobalVariable<int>*>(globals.findByName("boatCurrentLevel"));
  bankVariable_ = dynamic_cast<ecs::GlobalVariable<float>*>(globals.findByName("bank.reward"));
}

void Bot::layOutCanvases() {
  if (lookedUpAt_ != runtime_.graph().structureVersion()) lookUp();
  canvases_.clear();
  for (CanvasPart* c : screenCanvases_) {
    // Shown: enabled, on an object that is on with every object above it.
    if (!c->enabled || !c->object().activeInHierarchy()) continue;
    c->canvas().setScreenSize(screenSize);
    canvases_.emplace_back(c->sortOrder, &c->canvas());
  }
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  const bool same = std::equal(canvases_.begin(), canvases_.end(), topmostFirst_.begin(), topmostFirst_.end(),
                               [](const auto& a, const ui::Canvas* b) { return a.second == b; });
  if (!same) {
    topmostFirst_.clear();
    for (const auto& [order, canvas] : canvases_) topmostFirst_.push_back(canvas);
    input_.ui().setCanvases(topmostFirst_);
  }
  input_.ui().layoutScrollViews();
}

// The widget at `path` (names below its canvas, "ShopWindow/Close") on any screen canvas, clicked at its
// centre as a finger would; false when it is not there or not shown.
bool Bot::click(const std::string& path) {
  for (ui::Canvas* c : topmostFirst_) {
    if (ui::Widget* w = findWidget(c->root(), path); w != nullptr && w->activeInHierarchy()) {
      const glm::vec2 centre = w->screenRect().center();
      input_.injectPointerDown(centre);
      input_.injectPointerUp(centre);
      return true;
    }
  }
  return false;
}

bool Bot::clickWidgetOf(SceneObject& object) {
  auto* part = object.part<WidgetPart>();
  if (part == nullptr || part->widget() == nullptr || !part->widget()->activeInHierarchy()) return false;
  if (scrollIntoView(*part->widget())) return true;
  const glm::vec2 centre = part->widget()->screenRect().center();
  input_.injectPointerDown(centre);
  input_.injectPointerUp(centre);
  return true;
}

bool Bot::scrollIntoView(const ui::Widget& widget) {
  // The nearest scroll view around the widget is the window a finger sees it through.
  const ui::Widget* view = widget.parent();
  while (view != nullptr && const_cast<ui::Widget*>(view)->scrollRect() == nullptr) view = view->parent();
  if (view == nullptr) return false;
  const ui::Rect seen = view->screenRect();
  const glm::vec2 centre = widget.screenRect().center();
  if (centre.x >= seen.min.x && centre.x <= seen.max.x && centre.y >= seen.min.y && centre.y <= seen.max.y)
    return false;
  // Drag the list by the distance between the view's centre and the widget's, at most most of the
  // view a stroke: the content follows the finger, so the widget comes towards the middle.
  const glm::vec2 from = seen.center();
  const glm::vec2 reach = (seen.max - seen.min) * 0.4f;
  const glm::vec2 by = glm::clamp(from - centre, -reach, reach);
  input_.injectPointerDown(from);
  for (int step = 1; step <= 4; ++step) input_.injectPointerMove(from + by * (static_cast<float>(step) / 4.0f));
  input_.injectPointerUp(from + by);
  return true;
}

bool Bot::shop(const Seen& seen) {
  if (shop_ == Shop::closed) {
    // After a sale, with money in the wallet, back at the base: have a look at the shop.
    if (!firstSale_ || now_ < shopNext_ || seen.cargo > 1e-4f || seen.money <= 0.0 || botTrip()) return false;
    // Not over another window: the ice market shares the shop's window, and a stats tab opened over
    // its rows once held the bot at the winter shop pressing hidden rows for the rest of the run.
    if (iceMarket_ != IceMarketVisit::none || campfireBuy_ != CampfireBuy::none || mineVisit_ != MineVisit::closed)
      return false;
    if (!click("ShopButton")) {
      shopNext_ = now_ + 5.0;
      return false;
    }
    shop_ = Shop::opening;
    add("shop", fmt::format("opened with {} money", seen.money));
    shopStep_ = now_ + 0.6;
    shopClicks_ = 0;
    return true;
  }
  if (now_ < shopStep_) return true;
  if (shop_ == Shop::opening) {
    click("ShopWindow/Tabs/Stats");
    shop_ = Shop::buying;
    shopStep_ = now_ + 0.5;
    return true;
  }
  // Buying: the row of the most useful stat whose price the wallet covers (its lock not shown).
  SceneObject* best = nullptr;
  double bestRank = 0.0;
  bool saving = false;
  StatType bestType = StatType::health;
  for (Transform* root : runtime_.graph().roots()) {
    struct Walk {
      Bot& bot;
      const Seen& seen;
      SceneObject*& best;
      double& bestRank;
      bool& saving;
      StatType& bestType;
      void operator()(Transform& t) const {
        SceneObject& o = t.object();
        // Entered only through active objects: the object's own flag tells the rest.
        if (!o.isLive() || !o.activeSelf()) return;
        if (o.behaviour<Provider<game::ShopStatComponent>>() != nullptr && o.entity()) {
          const auto& row = bot.runtime_.world().get<game::ShopStatComponent>(o.entity());
          SceneObject* buy = o.findDescendant("Buy");
          SceneObject* lock = buy != nullptr ? buy->findDescendant("Block") : nullptr;
          const bool affordable = buy != nullptr && !(lock != nullptr && game::isShown(lock));
          const auto at = std::find(std::begin(wanted), std::end(wanted), row.type);
          // Another rod multiplies every catch: once the boat is on the shoals (boat level 3) a
          // player saves for the third one (1,000 money) rather than spending on small steps.
          if (row.type == StatType::crewSize && !affordable && Bot::saveForRod(seen)) saving = true;
          if (affordable && at != std::end(wanted)) {
            const auto i = static_cast<std::size_t>(row.type);
            const int level = i < seen.statLevels.size() ? seen.statLevels[i] : 0;
            // The cheapest step first: a player buys many small steps before one dear one, and the
            // small ones (power, speed) are what shorten every catch and trip. Health counts four
            // times its price: a boat that keeps away from biters seldom needs it. The list's order
            // between equal prices.
            const float price = game::Balance::GetPrice(row.type, level)[game::Currency::Type::Money];
            const float weighed = row.type == StatType::health ? price * 4.0f : price;
            const double rank = static_cast<double>(weighed) * 16.0 + static_cast<double>(at - std::begin(wanted));
            if (best == nullptr || rank < bestRank) {
              best = buy;
              bestRank = rank;
              bestType = row.type;
            }
          }
          return;
        }
        for (Transform* c : t.children()) (*this)(*c);
      }
    };
    Walk{*this, seen, best, bestRank, saving, bestType}(*root);
  }
  if (saving && bestType != StatType::crewSize) best = nullptr;
  // Once the Kelp gate is within the boat's level, its price is saved for before small steps.
  if (!saving && gateToBuy_ && best != nullptr) best = nullptr;
  if (best != nullptr && shopClicks_ < 12 && clickWidgetOf(*best)) {
    ++shopClicks_;
    shopStep_ = now_ + 0.3;
    return true;
  }
  click("ShopWindow/Close");
  add("shop", fmt::format("closed after {} presses", shopClicks_));
  shop_ = Shop::closed;
  shopNext_ = now_ + 15.0;
  return true;
}

bool Bot::bank(const Seen& seen) {
  if (bank_ == Bank::closed) {
    if (shop_ != Shop::closed || now_ < bankNext_ || seen.bankCapacity <= 0.0f ||
        seen.bank < seen.bankCapacity)
      return false;
    if (!buttonShown("BankButton")) return false;  // not at the bank building yet
    if (!click("BankButton")) {
      bankNext_ = now_ + 5.0;
      return false;
    }
    bank_ = Bank::opening;
    bankStep_ = now_ + 0.6;
    return true;
  }
  if (now_ < bankStep_) return true;
  if (bank_ == Bank::opening) {
    click("BankPanel/Collect");
    bankBefore_ = seen.bank;
    bank_ = Bank::collected;
    bankStep_ = now_ + 0.5;  // the coins are still in the air when the window closes
    return true;
  }
  // The press counts when the bank emptied (a window that did not open took nothing).
  if (seen.bank < bankBefore_) {
    ++bankCollects_;
    add("bank", fmt::format("collected {} with {} money", bankBefore_, seen.money));
  }
  click("BankPanel/Close");
  bank_ = Bank::closed;
  bankNext_ = now_ + 20.0;
  return true;
}

namespace {
// The gates of the sea as the bot sees them: the object, its centre, the way through (its forward
// axis) and whether its barrier lets the boat by.
struct GateView {
  SceneObject* object = nullptr;
  glm::vec2 centre{0.0f};
  glm::vec2 forward{0.0f, 1.0f};
  bool open = false;
};

template <class F>
void forEachGate(Runtime& runtime, const game::FillCargoToContin* wall, F&& f) {
  ecs::World& w = runtime.world();
  w.each<game::GateComponent>(w.filter().with<game::GateComponent>().build(),
                              [&](ecs::Entity, game::GateComponent& g) {
                                if (g.transform == nullptr) return;
                                const glm::vec3 p = g.transform->position();
                                const glm::vec3 fw = g.transform->forward();
                                f(GateView{&g.transform->object(), {p.x, p.z}, glm::normalize(glm::vec2(fw.x, fw.z)),
                                           g.barrierCollider != nullptr && !g.barrierCollider->enabled});
                              });
  // The start wall is a gate of its own kind: open once its wall stops colliding.
  if (wall == nullptr || wall->gate == nullptr) return;
  const Collider* c = wall->gate->object().part<Collider>();
  const glm::vec3 p = wall->gate->position();
  const glm::vec3 fw = wall->gate->forward();
  f(GateView{&wall->object(), {p.x, p.z}, glm::normalize(glm::vec2(fw.x, fw.z)), c != nullptr && !c->enabled});
}

constexpr float passageSide = 12.0f;  // how far before and behind a gate the bot lines up
constexpr float hullRadius = 1.2f;    // half the boat's width, for the casts
}  // namespace

bool Bot::clear(glm::vec2 a, glm::vec2 b) const {
  const glm::vec2 d = b - a;
  const float length = glm::length(d);
  if (length < 1e-3f) return true;
  ScenePhysics& physics = runtime_.physics();
  const SceneHit hit = physics.capsuleCast(glm::vec3(a.x, 0.0f, a.y), hullRadius, glm::vec3(d.x, 0.0f, d.y) / length,
                                           length, physics.layerMask({"Walls"}), physics::TriggerQuery::ignore);
  return hit.object == nullptr;
}

void Bot::plan(const Seen& seen) {
  nodes_.assign(1, seen.boat);
  forEachGate(runtime_, startWall_, [&](const GateView& g) {
    if (!g.open) return;
    nodes_.push_back(g.centre - g.forward * passageSide);
    nodes_.push_back(g.centre + g.forward * passageSide);
  });
  const std::size_t n = nodes_.size();
  nodeDistance_.assign(n, std::numeric_limits<float>::infinity());
  nodeFirst_.assign(n, -1);
  nodeDistance_[0] = 0.0f;
  std::vector<bool> done(n, false);
  // Dijkstra over a dozen points: the two sides of a gate always join (its gap is open).
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t u = n;
    for (std::size_t i = 0; i < n; ++i)
      if (!done[i] && (u == n || nodeDistance_[i] < nodeDistance_[u])) u = i;
    if (u == n || !std::isfinite(nodeDistance_[u])) break;
    done[u] = true;
    for (std::size_t v = 1; v < n; ++v) {
      if (done[v]) continue;
      const bool sides = u > 0 && (u - 1) / 2 == (v - 1) / 2;
      const float step = glm::distance(nodes_[u], nodes_[v]);
      if (nodeDistance_[u] + step >= nodeDistance_[v]) continue;
      if (!sides && !clear(nodes_[u], nodes_[v])) continue;
      nodeDistance_[v] = nodeDistance_[u] + step;
      nodeFirst_[v] = u == 0 ? static_cast<int>(v) : nodeFirst_[u];
    }
  }
  ways_.clear();
}

namespace {
std::int64_t cellOf(glm::vec2 to) {
  return (static_cast<std::int64_t>(std::floor(to.x / 25.0f)) << 32) ^
         static_cast<std::int64_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(to.y / 25.0f))));
}
}  // namespace

glm::vec2 Bot::cellPoint(glm::vec2 to) {
  const std::int64_t cell = cellOf(to);
  for (const CellWay& w : ways_)
    if (w.cell == cell) return w.point;
  ways_.push_back({cell, to, false, std::nullopt});
  return to;
}

std::optional<std::pair<float, glm::vec2>> Bot::wayTo(glm::vec2 to) {
  // Fish of one spawner share a way: the answers are kept by 25-unit cells within a decision, each
  // the way to the first point asked about in its cell.
  const std::int64_t cell = cellOf(to);
  CellWay* kept = nullptr;
  for (CellWay& w : ways_)
    if (w.cell == cell) kept = &w;
  if (kept != nullptr && kept->found) return kept->way;
  if (kept != nullptr) to = kept->point;
  std::optional<std::pair<float, glm::vec2>> best;
  if (clear(nodes_[0], to)) best = std::pair(glm::distance(nodes_[0], to), to);
  for (std::size_t i = 1; i < nodes_.size(); ++i) {
    if (!std::isfinite(nodeDistance_[i])) continue;
    const float length = nodeDistance_[i] + glm::distance(nodes_[i], to);
    if (best && best->first <= length) continue;
    if (!clear(nodes_[i], to)) continue;
    best = std::pair(length, nodes_[static_cast<std::size_t>(nodeFirst_[i])]);
  }
  if (kept != nullptr) {
    kept->found = true;
    kept->way = best;
  } else {
    ways_.push_back({cell, to, true, best});
  }
  return best;
}

bool Bot::buyGate(const Seen& seen) {
  ecs::World& w = runtime_.world();
  gateToBuy_ = ecs::kNullEntity;
  // The gate worth buying: a money gate within the boat's level, not bought, that the boat can reach.
  w.each<game::GateComponent>(w.filter().with<game::GateComponent, game::BuyTypeMarker>().without<game::ActiveMarker>().build(),
                              [&](ecs::Entity e, game::GateComponent& g) {
                                if (gateToBuy_ || g.cost.type != game::Currency::Type::Money) return;
                                if (g.openTime != 0 || seen.boatLevel < g.requiredLevel) return;
                                gateToBuy_ = e;
                              });
  if (!gateToBuy_) {
    gateBuy_ = GateBuy::none;
    return false;
  }
  const game::GateComponent& gate = w.get<game::GateComponent>(gateToBuy_);
  if (seen.money < gate.cost.value || goal_ == Goal::sell || shop_ != Shop::closed || bank_ != Bank::closed) {
    gateBuy_ = GateBuy::none;
    return false;
  }
  const glm::vec3 p = gate.transform->position();
  const glm::vec3 fw = gate.transform->forward();
  const glm::vec2 near = glm::vec2(p.x, p.z) - glm::normalize(glm::vec2(fw.x, fw.z)) * passageSide;
  if (gateBuy_ == GateBuy::none) {
    gateBuy_ = GateBuy::sailing;
    add("gateGoal", fmt::format("{} for {} money", gate.transform->object().name(), gate.cost.value));
  }
  // The window floats over the gate once the boat is close: read what it asks, then press Buy.
  const game::GateInfoComponent* info = w.isAlive(gate.infoEntity) ? w.tryGet<game::GateInfoComponent>(gate.infoEntity) : nullptr;
  if (info != nullptr && info->priceOut != nullptr && info->buyButton != nullptr && info->buyButton->owner != nullptr &&
      now_ >= gateBuyNext_) {
    const std::optional<double> price = parseDouble(info->priceOut->text, Culture::current());
    int level = 0;
    if (info->levelMinOut != nullptr) {
      const std::string& t = info->levelMinOut->text;
      const auto space = t.find_last_of(' ');
      if (auto l = parseInt(space == std::string::npos ? t : t.substr(space + 1))) level = *l;
    }
    gateBuyNext_ = now_ + 1.0;
    if (price && *price <= seen.money && level <= seen.boatLevel) {
      const glm::vec2 centre = info->buyButton->owner->screenRect().center();
      input_.injectPointerDown(centre);
      input_.injectPointerUp(centre);
      add("gateBuy", fmt::format("{} for {} money, level {}", gate.transform->object().name(), *price, level));
      gateBuy_ = GateBuy::pressed;
    }
    input_.setScriptedAxes({0.0f, 0.0f}, false);
    return true;
  }
  if (now_ >= nextLook_) {
    plan(seen);
    const auto way = wayTo(near);
    target_ = way ? std::optional(way->second) : std::nullopt;
    waypoint_ = true;
    nextLook_ = now_ + lookInterval;
  }
  steer(seen);
  return true;
}

void Bot::noteGatesAndZones(const Seen& seen) {
  std::size_t i = 0;
  forEachGate(runtime_, startWall_, [&](const GateView& g) {
    const std::string& name = g.object->name();
    if (g.open && std::find(gatesSeenOpen_.begin(), gatesSeenOpen_.end(), name) == gatesSeenOpen_.end()) {
      gatesSeenOpen_.push_back(name);
      if (started_) {
        gatesOpened_.emplace_back(name, now_);
        add("gate", name);
      }
    }
    // A zone is reached when the boat is through its gate (the gate's forward side).
    if (zoneSeen_.size() <= i) zoneSeen_.push_back(false);
    const glm::vec2 to = seen.boat - g.centre;
    // The cheap tests first: the start wall's behaviour is asked for only beside a gate.
    if (!zoneSeen_[i] && glm::length(to) < 40.0f && glm::dot(to, g.forward) > 4.0f &&
        g.object->behaviour<game::FillCargoToContin>() == nullptr) {
      zoneSeen_[i] = true;
      ++zonesReached_;
      add("zone", fmt::format("through {}", name));
    }
    ++i;
  });
}

void Bot::look(Seen& seen) {
  ecs::World& w = runtime_.world();
  seen = Seen{};
  game::Variables* vars = game::Variables::instance;
  if (vars == nullptr || vars->currency == nullptr) return;
  if (!boats_) boats_ = w.filter().with<game::BoatComponent, game::InitializedMarker>().build();
  bool found = false;
  w.each<game::BoatComponent>(*boats_, [&](ecs::Entity e, game::BoatComponent& boat) {
    if (found || boat.transform == nullptr) return;
    found = true;
    const glm::vec3 p = boat.transform->position();
    seen.boat = {p.x, p.z};
    seen.capacity = boat.cargo;
    seen.radius = boat.radius;
    seen.speed = boat.speed;
    seen.power = boat.power;
    seen.alive = w.has<game::ActiveMarker>(e);
    seen.fuelCapacity = boat.fuel;
    seen.fuelPerSecond = static_cast<float>(boat.fuelPerSec) * 60.0f;  // per fixed 1/60 s step
  });
  if (!found) return;
  if (cargoVariable_ != nullptr) seen.cargo = cargoVariable_->value();
  if (fuelVariable_ != nullptr) seen.fuel = fuelVariable_->value();
  const game::CurrencyDictionary& wallet = vars->currency->value();
  if (const game::CurrencyData* money = wallet.find(game::Currency::Type::Money)) seen.money = money->value;
  seen.statLevels.assign(game::buy_types::statTypeCount, -1);
  vars->statCurrentLevel.forEach([&](const StatType& type, game::IntVariable* const& v) {
    const auto i = static_cast<std::size_t>(type);
    if (v != nullptr && i < seen.statLevels.size()) seen.statLevels[i] = v->value();
  });
  if (levelVariable_ != nullptr) seen.boatLevel = levelVariable_->value();
  if (bankVariable_ != nullptr) seen.bank = bankVariable_->value();
  if (bankPanel_ != nullptr) seen.bankCapacity = bankPanel_->capacity();
  seen.ready = true;
}

// Counts what changed since the last look: the report's events.
void Bot::note(const Seen& seen) {
  if (!started_) {
    started_ = true;
    last_ = seen;
    add("start", fmt::format("money {}, level {}, cargo {}", seen.money, seen.boatLevel, seen.cargo));
    return;
  }
  if (seen.cargo > last_.cargo + 1e-4f) {
    ++catches_;
    if (!firstCatch_) firstCatch_ = now_;
    if (catches_ <= 20 || catches_ % 50 == 0)
      add("catch", fmt::format("cargo {} of {}", seen.cargo, seen.capacity));
  }
  if (seen.cargo + 1e-4f < last_.cargo && seen.money > last_.money) {
    ++sales_;
    if (!firstSale_) firstSale_ = now_;
    add("sale", fmt::format("{} cargo for {} money", last_.cargo - seen.cargo, seen.money - last_.money));
  }
  if (last_.alive && !seen.alive) {
    ++deaths_;
    add("death", fmt::format("at ({:.0f}, {:.0f})", seen.boat.x, seen.boat.y));
  }
  if (seen.boatLevel > last_.boatLevel) {
    levelUps_ += seen.boatLevel - last_.boatLevel;
    add("levelUp", fmt::format("boat level {}", seen.boatLevel));
  }
  for (std::size_t i = 0; i < seen.statLevels.size() && i < last_.statLevels.size(); ++i) {
    if (seen.statLevels[i] <= last_.statLevels[i] || last_.statLevels[i] < 0) continue;
    const std::string name(game::statTypeName(static_cast<StatType>(i)));
    if (static_cast<StatType>(i) == StatType::level) {
      // the boat's level is counted from its own variable above
    } else {
      purchases_ += seen.statLevels[i] - last_.statLevels[i];
      if (!firstPurchase_) firstPurchase_ = now_;
      add("purchase",
          fmt::format("{} level {} for {} money", name, seen.statLevels[i], last_.money - seen.money));
    }
  }
  last_ = seen;
}

// What one snowflake is worth to the bot, in money (see decide).
constexpr float snowflakeWorth = 250.0f;

bool Bot::bankWorthTheTrip(const Seen& seen, float fishingRate) {
  ecs::World& w = runtime_.world();
  float distance = -1.0f;
  w.each<game::FloatingButtonTarget>(w.filter().with<game::FloatingButtonTarget>().build(),
                                     [&](ecs::Entity, game::FloatingButtonTarget& t) {
                                       if (t.structure != game::Structures::Bank || t.transform == nullptr) return;
                                       const glm::vec3 p = t.transform->position();
                                       distance = glm::distance(glm::vec2(p.x, p.z), seen.boat);
                                     });
  if (distance < 0.0f) return false;
  return bankTripPays(seen.bank, distance, seen.speed, fishingRate);
}

void Bot::decide(const Seen& seen) {
  ecs::World& w = runtime_.world();
  // The smallest fish in sight tells whether the hold can take another one.
  float smallest = std::numeric_limits<float>::infinity();
  std::optional<glm::vec2> nearest;
  float bestRate = -1.0f;
  bases_.clear();
  w.each<game::BaseComponent>(w.filter().with<game::BaseComponent>().build(),
                              [&](ecs::Entity, game::BaseComponent& b) {
                                if (b.transform == nullptr) return;
                                const glm::vec3 p = b.transform->position();
                                bases_.emplace_back(p.x, p.z);
                              });
  const std::vector<glm::vec2>& bases = bases_;
  const float free = seen.capacity - seen.cargo;
  // The marked biters near by that the rods would not wear down at once: steered clear of, and the
  // fish beside them left alone.
  threats_.clear();
  if (!enemies_) enemies_ = w.filter().with<game::FishComponent, game::EnemyMarker, game::InitializedMarker>().build();
  w.each<game::FishComponent>(*enemies_, [&](ecs::Entity e, game::FishComponent& f) {
    if (f.transform == nullptr || f.currentHealth <= 0.0f || f.damage <= 0.0f) return;
    if (!f.transform->object().activeInHierarchy()) return;
    if (f.currentHealth / std::max(seen.power, 1.0f) <= beatenWithinSeconds) return;
    const glm::vec3 p = f.transform->position();
    if (glm::distance(glm::vec2(p.x, p.z), seen.boat) < f.detectionRadius + threatLookout) threats_.push_back(e);
  });
  auto guarded = [&](glm::vec2 at) {
    for (const ecs::Entity t : threats_) {
      const game::FishComponent& f = w.get<game::FishComponent>(t);
      const glm::vec3 p = f.transform->position();
      if (glm::distance(glm::vec2(p.x, p.z), at) < f.detectionRadius + threatMargin) return true;
    }
    return false;
  };
  // A player watches the fuel gauge: when what is left would barely bring the boat home, it turns
  // back whatever the hold holds, and goes out again once the base has filled the tank.
  float homeFromBoat = std::numeric_limits<float>::infinity();
  for (const glm::vec2 b : bases) homeFromBoat = std::min(homeFromBoat, glm::distance(b, seen.boat));
  if (!bases.empty() && seen.fuelPerSecond > 0.0f) {
    // With an empty hold the tank is filled only after a fish is fetched: time for that is kept too.
    const float margin = fuelMarginSeconds + (seen.cargo <= 1e-4f ? fuelFetchSeconds : 0.0f);
    const float fuelHome = (homeFromBoat / std::max(seen.speed, 1.0f) + margin) * seen.fuelPerSecond;
    if (seen.fuel < fuelHome * 1.25f) refuel_ = true;
  }
  if (refuel_ && seen.fuel >= seen.fuelCapacity * 0.95f) refuel_ = false;
  // The base fills the tank only with a sale: short of fuel with an empty hold (the delivery boats
  // took the catch), the boat first takes the fish that is quickest to catch and bring home.
  const bool fetchForFuel = refuel_ && seen.cargo <= 1e-4f;
  plan(seen);
  waypoint_ = false;
  std::optional<glm::vec2> firstStep;
  ecs::Filter fish = w.filter().with<game::FishComponent, game::InitializedMarker>().build();
  w.each<game::FishComponent>(fish, [&](ecs::Entity e, game::FishComponent& f) {
    if (f.transform == nullptr || f.currentHealth <= 0.0f) return;
    if (!f.transform->object().activeInHierarchy()) return;
    // A new player keeps away from fish that bite back while others are about.
    if (w.has<game::EnemyMarker>(e)) return;
    // A fish one of the player's bots claimed is the bot's: the boat's rods leave it alone.
    if (w.has<game::TargetMarker>(e)) return;
    const float size = static_cast<float>(f.size);
    smallest = std::min(smallest, size);
    if (size > free + 1e-4f) return;
    const glm::vec3 p = f.transform->position();
    if (!threats_.empty() && guarded(glm::vec2(p.x, p.z))) return;
    // The fish's cell keeps the way of its first fish, whether or not this one is worth asking.
    const glm::vec2 point = cellPoint(glm::vec2(p.x, p.z));
    // A player heads for the fish that brings most for the time it takes: its money and experience
    // against the sail there and the catch (a rod's power on its health). A fish far out or too
    // strong for the rods loses to a small one close by until the boat is faster and stronger.
    float worth = f.exp;
    for (const game::Cost& c : f.cost) {
      if (c.type == game::Currency::Type::Money) worth += c.value;
      // Snowflakes buy the ice market's rows, which nothing else pays for: the bot counts each as
      // half the money an Ice cod brings with it (docs/winter.md), so that the winter sea's fish
      // win against a warmer catch of about the same money once the gate is open.
      if (c.type == game::Currency::Type::SnowFlake) worth += c.value * snowflakeWorth;
    }
    const float catching = std::max(f.minTimeCatching, f.health / std::max(seen.power, 1.0f));
    // A fish the rods would work on for half a minute is not one to try yet, whatever it pays.
    if (catching > maxCatchSeconds) return;
    // Its share of the sail home: the way back over the fish of its size a full hold takes.
    float homeDistance = std::numeric_limits<float>::infinity();
    for (const glm::vec2 b : bases)
      homeDistance = std::min(homeDistance, glm::distance(b, glm::vec2(p.x, p.z)));
    if (bases.empty()) homeDistance = 0.0f;
    float home = homeDistance / std::max(seen.speed, 1.0f) * size / std::max(seen.capacity, 1.0f);
    // Fetching a fish for the tank: any fish will do, and the whole way home counts.
    if (fetchForFuel) {
      worth = 1.0f;
      home = homeDistance / std::max(seen.speed, 1.0f);
    }
    // No way there is shorter than the straight line to its cell's point: a fish that would not beat
    // the best one even so is not worth the casts that find its way.
    if (worth >= 0.0f && bestRate >= 0.0f) {
      const float shortest = glm::distance(nodes_[0], point) * 0.999f;
      const float fastest = worth / (shortest / std::max(seen.speed, 1.0f) + catching + home + 1.0f);
      if (fastest <= bestRate) return;
    }
    // Fish behind a closed gate or a wall are out of reach; the others are as far as the way there.
    const auto way = wayTo(glm::vec2(p.x, p.z));
    if (!way) return;
    const float d = way->first;
    const float sail = d / std::max(seen.speed, 1.0f);
    // A fish for the tank must be fetched and brought home on what is left in it.
    if (fetchForFuel && seen.fuelPerSecond > 0.0f &&
        (sail + homeDistance / std::max(seen.speed, 1.0f)) * seen.fuelPerSecond > seen.fuel)
      return;
    const float cost = sail + catching + home + 1.0f;
    const float rate = worth / cost;
    if (rate > bestRate) {
      bestRate = rate;
      nearest = glm::vec2(p.x, p.z);
      firstStep = way->second;
    }
  });
  if (refuel_) goal_ = fetchForFuel ? Goal::fish : Goal::sell;
  if (goal_ == Goal::sell && seen.cargo <= 1e-4f && !refuel_) goal_ = Goal::fish;
  if (goal_ == Goal::fish && seen.cargo > 1e-4f && (free + 1e-4f < smallest || !nearest)) goal_ = Goal::sell;
  // A full bank is worth the trip only when it holds more than the trip's time would fish: its
  // first fill beside the lagoon is, the same sum three minutes away from the Deep Shelf is not.
  if (goal_ == Goal::fish && !refuel_ && (bankSailing_ || bankWorthTheTrip(seen, bestRate)) && bankErrand(seen))
    return;
  if (goal_ == Goal::fish && !refuel_ && botShopErrand(seen)) return;
  if (goal_ == Goal::fish && !refuel_ && minesErrand(seen)) return;
  if (goal_ == Goal::sell) {
    target_.reset();
    ecs::Filter bases = w.filter().with<game::BaseComponent>().build();
    float best = std::numeric_limits<float>::infinity();
    // The nearest base by the way there: the second base once its gate is open and it is closer.
    w.each<game::BaseComponent>(bases, [&](ecs::Entity, game::BaseComponent& b) {
      if (b.transform == nullptr) return;
      const glm::vec3 p = b.transform->position();
      const auto way = wayTo(glm::vec2(p.x, p.z));
      if (way && way->first < best) {
        best = way->first;
        target_ = way->second;
        waypoint_ = glm::distance(way->second, glm::vec2(p.x, p.z)) > 1e-3f;
      }
    });
    // Tucked behind a rock no straight way leaves from: head for the nearest base as the crow flies
    // and let the detours find the way round, as before the gates.
    if (!target_) {
      for (const glm::vec2 b : bases_)
        if (!target_ || glm::distance(b, seen.boat) < glm::distance(*target_, seen.boat)) target_ = b;
      waypoint_ = false;
    }
    return;
  }
  target_ = firstStep;
  waypoint_ = nearest && firstStep && glm::distance(*nearest, *firstStep) > 1e-3f;
  // Nothing in reach from here (a rock hides every way): back towards a base, which finds its way.
  if (!target_ && !bases.empty()) {
    target_ = bases.front();
    for (const glm::vec2 b : bases)
      if (glm::distance(b, seen.boat) < glm::distance(*target_, seen.boat)) target_ = b;
    waypoint_ = true;  // not a place to stop: the next look finds the fish again
  }
}

glm::vec2 Bot::awayFromThreats(const Seen& seen) const {
  ecs::World& w = runtime_.world();
  glm::vec2 away{0.0f};
  for (const ecs::Entity e : threats_) {
    const game::FishComponent* f = w.isAlive(e) ? w.tryGet<game::FishComponent>(e) : nullptr;
    if (f == nullptr || f->transform == nullptr || f->currentHealth <= 0.0f) continue;
    const glm::vec3 p = f->transform->position();
    const glm::vec2 from = seen.boat - glm::vec2(p.x, p.z);
    const float d = glm::length(from);
    const float reach = f->detectionRadius + threatMargin;
    // Pushed harder the closer the biter is: at its noticing distance the push matches the pull
    // towards the goal, inside it the push wins.
    if (d < reach && d > 1e-3f) away += from / d * (reach - d) / threatMargin;
  }
  return away;
}

void Bot::steer(const Seen& seen) {
  if (!seen.alive || !target_) {
    input_.setScriptedAxes({0.0f, 0.0f}, false);
    return;
  }
  glm::vec2 to = *target_ - seen.boat;
  const float d = glm::length(to);
  const glm::vec2 away = threats_.empty() ? glm::vec2(0.0f) : awayFromThreats(seen);
  // Over a fish: hold still while the rods work; at the base: the trigger does the selling. A biter
  // coming close moves the boat off whatever it was doing.
  const float stopAt = waypoint_ ? 0.0f : goal_ == Goal::fish ? std::max(1.0f, seen.radius * 0.6f) : 2.0f;
  if (d < stopAt && glm::length(away) < 0.25f) {
    input_.setScriptedAxes({0.0f, 0.0f}, false);
    lastPlaceTime_ = now_;
    lastPlace_ = seen.boat;
    return;
  }
  glm::vec2 dir = d > 1e-3f ? to / d : glm::vec2(0.0f);
  if (glm::length(dir + away) < 1e-3f) {
    input_.setScriptedAxes({0.0f, 0.0f}, false);
    return;
  }
  dir = glm::normalize(dir + away);
  // Stuck against a rock or a shore: go round it for a moment, as a player would.
  if (glm::distance(seen.boat, lastPlace_) > 2.0f) {
    lastPlace_ = seen.boat;
    lastPlaceTime_ = now_;
  } else if (now_ - lastPlaceTime_ > 1.5 && now_ > detourUntil_) {
    detourUntil_ = now_ + 1.2;
    detourSign_ = (random_() & 1u) != 0 ? 1.0f : -1.0f;
    lastPlaceTime_ = now_;
  }
  if (now_ < detourUntil_) dir = glm::vec2(-dir.y, dir.x) * detourSign_ * 0.8f + dir * 0.2f;
  input_.setScriptedAxes(glm::normalize(dir), true);
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Bot::frame() {
  const double cpuAtStart = threadCpuSeconds();
  struct Spent {
    double& total;
    double start;
    ~Spent() { total += threadCpuSeconds() - start; }
  } spent{cpuSeconds_, cpuAtStart};
  now_ = time().time;
  layOutCanvases();
  input_.beginFrame();
  Seen seen;
  look(seen);
  if (seen.ready) {
    note(seen);
    noteWinter(seen);
    noteBots(seen);
    noteGatesAndZones(seen);
    if (static_cast<int>(now_ / 60.0) >= nextLevelMinute_) {
      levelAt_.emplace_back(nextLevelMinute_, seen.boatLevel);
      nextLevelMinute_ += 10;
    }
    if (now_ >= nextSample_) {
      samples_.push_back({now_, seen.money, seen.boatLevel, seen.cargo});
      nextSample_ = now_ + sampleInterval;
    }
    if (game::UILoseWindow* lose = loseWindow(); lose != nullptr && lose->isOpen()) {
      // Sunk: press "Revive" when the panel shows, after a moment's look.
      if (now_ >= nextClick_ && click("Lose/Panel/Revive")) add("revive", "");
      if (now_ >= nextClick_) nextClick_ = now_ + 1.0;
      input_.setScriptedAxes({0.0f, 0.0f}, false);
    } else if (flyOver()) {
      // The camera shows a gate opening: the stick does nothing, the bot waits like a player.
      input_.setScriptedAxes({0.0f, 0.0f}, false);
    } else if (ads() || bank(seen) || botShop(seen) || shop(seen) || mines(seen) || collections(seen)) {
      input_.setScriptedAxes({0.0f, 0.0f}, false);
    } else if (buyGate(seen)) {
    } else if (campfireShop(seen) || iceMarket(seen)) {
      input_.setScriptedAxes({0.0f, 0.0f}, false);
    } else {
      if (now_ >= nextLook_) {
        decide(seen);
        winterDecide(seen);
        nextLook_ = now_ + lookInterval;
      }
      steer(seen);
      baits(seen);
    }
  }
  input_.publish();
}

json Bot::report(double seconds, double wallSeconds) const {
  auto orNull = [](const std::optional<double>& t) {
    return t ? json(std::round(*t * 100.0) / 100.0) : json(nullptr);
  };
  json wallet = json::object();
  if (game::Variables* vars = game::Variables::instance; vars != nullptr && vars->currency != nullptr)
    vars->currency->value().forEach([&](const game::Currency::Type& type, const game::CurrencyData& d) {
      wallet[std::string(game::currencyTypeName(type))] = d.value;
    });
  json timeline = json::array();
  for (const Event& e : timeline_)
    timeline.push_back({{"t", std::round(e.t * 100.0) / 100.0}, {"event", e.event}, {"detail", e.detail}});
  json gatesOpened = json::array();
  for (const auto& [name, t] : gatesOpened_) gatesOpened.push_back({{"name", name}, {"seconds", std::round(t * 100.0) / 100.0}});
  json levelAt = json::object();
  for (const auto& [minute, level] : levelAt_) levelAt[std::to_string(minute)] = level;
  levelAt[std::to_string(static_cast<int>(std::round(seconds / 60.0)))] = last_.boatLevel;
  // The longest stretch without a purchase, a level-up or a gate, within the run. A purchase is
  // anything bought: a stat step, an ice market row, a bot, a mine's upgrade, a campfire's level.
  const auto progress = [](const Event& e) {
    return e.event == "purchase" || e.event == "marketPurchase" || e.event == "levelUp" || e.event == "gate" ||
           e.event == "botBought" || e.event == "campfirePower" ||
           e.event == "mineUpgrade";
  };
  double gap = 0.0, since = 0.0;
  for (const Event& e : timeline_)
    if (progress(e)) {
      gap = std::max(gap, e.t - since);
      since = e.t;
    }
  gap = std::max(gap, seconds - since);
  json r{{"seconds", seconds},
              {"firstCatch", orNull(firstCatch_)},
              {"firstSale", orNull(firstSale_)},
              {"firstPurchase", orNull(firstPurchase_)},
              {"catches", catches_},
              {"sales", sales_},
              {"purchases", purchases_},
              {"deaths", deaths_},
              {"bankCollects", bankCollects_},
              {"mineCollects", mineCollects_},
              {"mineUpgrades", mineUpgrades_},
              {"exchanges", exchanges_},
              {"baitsPlaced", baitsPlaced_},
              {"collectionRewards", collectionRewards_},
              {"firstBait", orNull(firstBait_)},
              {"firstCollectionLevel", orNull(firstCollectionLevel_)},
              {"chests", chests_},
              {"boosts", boosts_},
              {"interstitials", interstitials_},
              {"levelUps", levelUps_},
              {"boatLevel", last_.boatLevel},
              {"wallet", wallet},
              {"longestGap", std::round(gap * 100.0) / 100.0},
              {"gatesOpened", gatesOpened},
              {"zonesReached", zonesReached_},
              {"levelAt", levelAt},
              {"timeline", timeline},
              {"wallSeconds", std::round(wallSeconds * 1000.0) / 1000.0}};
  r.update(botReport());
  winterReport(r);
  return r;
}

// Money (left scale), boat level and cargo (right scale) over the game's time.
void Bot::drawChart(const std::filesystem::path& file) const {
  using render::Rgba;
  constexpr int width = 1000, height = 520, left = 70, right = 60, top = 40, bottom = 50;
  render::Image image(width, height, Rgba::hex(0x10202e));
  const double tMax = std::max(1.0, samples_.empty() ? 1.0 : samples_.back().t);
  double moneyMax = 1.0;
  float levelMax = 1.0f;
  for (const Sample& s : samples_) {
    moneyMax = std::max(moneyMax, s.money);
    levelMax = std::max({levelMax, static_cast<float>(s.level), s.cargo});
  }
  const int plotW = width - left - right, plotH = height - top - bottom;
  auto px = [&](double t) { return left + static_cast<int>(t / tMax * plotW); };
  auto py = [&](double v, double max) { return top + plotH - static_cast<int>(v / max * plotH); };
  auto line = [&](int x0, int y0, int x1, int y1, Rgba c) {
    const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
    for (int i = 0; i <= steps; ++i) {
      const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
      for (int dy = 0; dy < 2; ++dy)
        if (x >= 0 && x < width && y + dy >= 0 && y + dy < height) image.set(x, y + dy, c);
    }
  };
  for (int k = 0; k <= 4; ++k) {
    const int y = top + plotH * k / 4;
    line(left, y, left + plotW, y, Rgba::hex(0x27425a));
    render::blend(image,
                  render::textImage(fmt::format("{:.0f}", moneyMax * (4 - k) / 4), 12, Rgba::hex(0xf2c14e)),
                  4, y - 7);
    render::blend(image,
                  render::textImage(fmt::format("{:.1f}", levelMax * (4 - k) / 4), 12, Rgba::hex(0xc0e0ff)),
                  left + plotW + 6, y - 7);
  }
  for (int k = 0; k <= 6; ++k) {
    const double t = tMax * k / 6;
    render::blend(image, render::textImage(fmt::format("{:.0f} s", t), 12, Rgba::hex(0xc0c0c0)), px(t) - 14,
                  top + plotH + 8);
  }
  const Rgba money = Rgba::hex(0xf2c14e), level = Rgba::hex(0x6fd36f), cargo = Rgba::hex(0x5ab0ff);
  for (std::size_t i = 1; i < samples_.size(); ++i) {
    const Sample& a = samples_[i - 1];
    const Sample& b = samples_[i];
    line(px(a.t), py(a.money, moneyMax), px(b.t), py(b.money, moneyMax), money);
    line(px(a.t), py(a.cargo, levelMax), px(b.t), py(b.cargo, levelMax), cargo);
    line(px(a.t), py(a.level, levelMax), px(b.t), py(a.level, levelMax), level);
    line(px(b.t), py(a.level, levelMax), px(b.t), py(b.level, levelMax), level);
  }
  int x = left;
  for (const auto& [name, colour] :
       {std::pair{"money (left)", money}, {"boat level (right)", level}, {"cargo (right)", cargo}}) {
    line(x, 18, x + 20, 18, colour);
    render::blend(image, render::textImage(name, 13, Rgba::hex(0xffffff)), x + 26, 10);
    x += 190;
  }
  render::writePng(file, image);
}

double peakMemoryMegabytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The report and the chart come at the end of a run that may have played for half an hour: a path
// they cannot be written to is refused before it starts. Missing folders are made, for both alike.
void checkWritable(const std::string& file, const char* option) {
  if (file.empty()) return;
  const std::filesystem::path path(file);
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw UsageError(fmt::format("{} {}: cannot make its folder ({})", option, file, ec.message()));
  }
  if (std::filesystem::is_directory(path, ec)) throw UsageError(fmt::format("{} {}: is a folder", option, file));
  const bool existed = std::filesystem::exists(path, ec);
  // Opened to append, so that a report already there is untouched until the run writes the new one.
  std::FILE* f = std::fopen(file.c_str(), "ab");
  if (f == nullptr)
    throw UsageError(fmt::format("{} {}: cannot write there ({})", option, file, std::strerror(errno)));
  std::fclose(f);
  if (!existed) std::filesystem::remove(path, ec);
}

void writeReport(const std::string& file, const json& report) {
  std::ofstream out(file, std::ios::binary);
  out << report.dump(1) << "\n";
  // The data reaches the disk at the close: that is where a full disk shows.
  out.close();
  if (!out) throw UsageError("cannot write the report to " + file + " (" + std::strerror(errno) + ")");
}

}  // namespace playtest

using namespace playtest;  // NOLINT: this file is the bot's home

void addPlaytestOptions(CLI::App& sim, PlaytestOptions& options) {
  sim.add_flag("--playtest", options.enabled,
               "a bot plays through the player's inputs (joystick, clicks) and reports the progression");
  sim.add_option("--report", options.report, "with --playtest: write the report as one JSON object")
      ->type_name("FILE")
      ->check(nonEmptyPath("--report"));
  sim.add_option("--chart", options.chart,
                 "with --playtest: draw money, boat level and cargo over time (PNG)")
      ->type_name("FILE")
      ->check(nonEmptyPath("--chart"));
}

void runPlaytest(const PlaytestOptions& options, const PlaytestRun& run) {
  checkGameContent(run.content);
  checkWritable(options.report, "--report");
  checkWritable(options.chart, "--chart");
  const HeadlessSetup setup(run.noSave, run.workers, run.startTime);
  registerContentTypes();

  RuntimeOptions runtimeOptions;
  runtimeOptions.contentDirectory = run.content;
  runtimeOptions.seed = run.seed;
  Runtime runtime(runtimeOptions);
  const AnalyticsSetup analytics(runtime, run.content, run.noSave);
  game::PlayHold::enabled = true;  // a player answers the consent dialog before play
  setSplashScreenFinished(true);
  input::InputSystem input(false);
  input.setScreenSize(screenSize);
  Bot bot(runtime, input, run.seed);
  runtime.onInput = [&] { bot.frame(); };

  const auto started = std::chrono::steady_clock::now();
  const double cpuAtStart = processCpuSeconds();
  try {
    runtime.scenes().loadScene("boot");
  } catch (const SceneLoadError& e) {
    throw UsageError(e.what());
  }
  const long frames = std::lround(run.seconds / runtimeOptions.fixedStep);
  const SceneLoadOperation* failed = nullptr;
  FailedLoadWatch loads;
  for (long i = 0; i < frames && failed == nullptr; ++i) {
    runtime.step();
    Clock::device().advance(time().unscaledDeltaTime);
    failed = loads.check(runtime.scenes());
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double cpu = processCpuSeconds() - cpuAtStart;
  const double played = time().time;
  json report = bot.report(played, wall);
  runtime.quit();
  // The run ends as the window does: what waits for the quit (the bank's quit time) is saved.
  platform::quitHooks().run();
  if (failed != nullptr) {
    reportFailedScene(*failed);
    exitCode() = 1;
    return;
  }
  report["framesPerSecondOfWall"] = wall > 0 ? std::round(frames / wall) : 0.0;
  report["microsecondsPerFrame"] = frames > 0 ? std::round(wall / frames * 1e7) / 10.0 : 0.0;
  report["peakMemoryMB"] = std::round(peakMemoryMegabytes() * 10.0) / 10.0;
  // Every thread's (the fish workers' too), and the bot's own on the main thread.
  report["cpuSeconds"] = std::round(cpu * 1000.0) / 1000.0;
  report["botCpuSeconds"] = std::round(bot.cpuSeconds() * 1000.0) / 1000.0;
  if (!options.report.empty()) writeReport(options.report, report);
  if (!options.chart.empty()) {
    try {
      bot.drawChart(options.chart);
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
  }
  auto shown = [](const json& v) {
    return v.is_null() ? std::string("-") : fmt::format("{:.1f} s", v.get<double>());
  };
  std::printf("game seconds    %.1f\n", played);
  std::printf("first catch     %s\n", shown(report["firstCatch"]).c_str());
  std::printf("first sale      %s\n", shown(report["firstSale"]).c_str());
  std::printf("first purchase  %s\n", shown(report["firstPurchase"]).c_str());
  std::printf("catches         %d\n", report["catches"].get<int>());
  std::printf("sales           %d\n", report["sales"].get<int>());
  std::printf("purchases       %d\n", report["purchases"].get<int>());
  std::printf("level-ups       %d (boat level %d)\n", report["levelUps"].get<int>(),
              report["boatLevel"].get<int>());
  std::printf("deaths          %d\n", report["deaths"].get<int>());
  std::printf("longest gap     %.1f s\n", report["longestGap"].get<double>());
  std::printf("wall time       %.3f s (%.1f us a frame, peak memory %.1f MB)\n", wall,
              report["microsecondsPerFrame"].get<double>(), report["peakMemoryMB"].get<double>());
  std::printf("cpu time        %.3f s (the bot %.3f s)\n", cpu, bot.cpuSeconds());
}

}  // namespace dh::app
