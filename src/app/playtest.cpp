#include "app/playtest.hpp"

#include <fmt/format.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <glm/geometric.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <vector>

#include "app/commands.hpp"
#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/ui_pointer.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/render/image.hpp"
#include "engine/render/scene_parts.hpp"
#include "engine/render/text_image.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/hud_panels.hpp"
#include "game/economy/offline_reward.hpp"
#include "game/economy/shop.hpp"
#include "game/fish/fish_component.hpp"
#include "game/framework/lose_window.hpp"
#include "game/framework/shown.hpp"
#include "game/state/currency.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/stat_types.hpp"
#include "game/state/variables.hpp"

namespace dh::app {

namespace {

using json = nlohmann::json;
using game::buy_types::StatType;

// The screen the bot "holds": a phone upright, as the canvases are laid out for.
constexpr glm::vec2 screenSize{1080.0f, 1920.0f};
// A player looks again every so often, not every frame.
constexpr double lookInterval = 0.4;
// The longest catch a player sits through: a stronger fish waits for stronger rods.
constexpr float maxCatchSeconds = 30.0f;
// Seconds of fuel kept in hand beyond the sail home (a detour round a rock, a slow start).
constexpr float fuelMarginSeconds = 5.0f;
// How often the chart's values are taken.
constexpr double sampleInterval = 5.0;

struct Sample {
  double t;
  double money;
  int level;
  float cargo;
};

struct Event {
  double t;
  std::string event;
  std::string detail;
};

// What the bot reads of the game, each frame; never written.
struct Seen {
  bool ready = false;
  glm::vec2 boat{0.0f};
  float capacity = 0.0f;
  float cargo = 0.0f;
  float radius = 0.0f;
  float speed = 0.0f;  // top speed, units per second
  float power = 0.0f;  // one rod's catching per second
  float fuel = 0.0f;   // fuel left
  float fuelCapacity = 0.0f;
  float fuelPerSecond = 0.0f;  // burnt while under way
  bool alive = false;
  double money = 0.0;
  int boatLevel = 0;
  std::vector<int> statLevels;  // by StatType, -1 where the scene has no variable
  float bank = 0.0f;            // the bank's content and capacity (its gauge)
  float bankCapacity = 0.0f;
};

class Bot {
 public:
  Bot(Runtime& runtime, input::InputSystem& input, std::uint64_t seed)
      : runtime_(runtime), input_(input), random_(seed ^ 0x9e3779b97f4a7c15ull) {}

  // Once a frame, before the systems run: look, decide, steer or click.
  void frame();

  [[nodiscard]] json report(double seconds, double wallSeconds) const;
  void drawChart(const std::filesystem::path& file) const;
  [[nodiscard]] const std::vector<Event>& timeline() const { return timeline_; }
  // The main thread's CPU time spent in frame(), the bot's own share of the run.
  [[nodiscard]] double cpuSeconds() const { return cpuSeconds_; }

 private:
  void look(Seen& seen);
  void note(const Seen& seen);
  void decide(const Seen& seen);
  void steer(const Seen& seen);
  bool click(const std::string& path);
  bool clickWidgetOf(SceneObject& object);
  // The shop visit after a sale: opens the window, buys while something useful is affordable.
  bool shop(const Seen& seen);
  // A full bank is emptied: its window opened, Collect pressed, the window closed, all by clicks.
  bool bank(const Seen& seen);
  // The screen canvases that show, topmost first, laid out and handed to the pointer.
  void layOutCanvases();
  // What the bot reads or clicks, looked up in the live scene once and again only after objects
  // came, went or moved (a scene loaded, a popup made or destroyed); a window opened or closed only
  // turns objects on or off, which the per-frame check of the canvases sees.
  void lookUp();
  [[nodiscard]] game::UILoseWindow* loseWindow() const { return loseWindow_; }
  static bool saveForRod(const Seen& seen) {
    const auto crew = static_cast<std::size_t>(StatType::crewSize);
    return seen.boatLevel >= 3 && crew < seen.statLevels.size() && seen.statLevels[crew] == 2;
  }
  void add(std::string event, std::string detail) {
    timeline_.push_back({now_, std::move(event), std::move(detail)});
  }

  Runtime& runtime_;
  input::InputSystem& input_;
  std::mt19937_64 random_;
  double now_ = 0.0;
  double cpuSeconds_ = 0.0;

  // Decisions.
  enum class Goal { fish, sell };
  Goal goal_ = Goal::fish;
  bool refuel_ = false;  // heading home for fuel, whatever the hold holds
  std::optional<glm::vec2> target_;
  std::vector<glm::vec2> bases_;  // where the sales are, looked up each decision
  double nextLook_ = 0.0;
  double nextClick_ = 0.0;
  glm::vec2 lastPlace_{0.0f};
  double lastPlaceTime_ = 0.0;
  double detourUntil_ = -1.0;
  float detourSign_ = 1.0f;
  enum class Shop { closed, opening, buying };
  Shop shop_ = Shop::closed;
  double shopNext_ = 0.0;
  double shopStep_ = 0.0;
  int shopClicks_ = 0;
  enum class Bank { closed, opening, collected };
  Bank bank_ = Bank::closed;
  double bankStep_ = 0.0;
  double bankNext_ = 0.0;
  float bankBefore_ = 0.0f;
  int bankCollects_ = 0;
  std::vector<std::pair<int, ui::Canvas*>> canvases_;
  std::vector<ui::Canvas*> topmostFirst_;

  // Looked up once (see lookUp()).
  std::optional<std::uint64_t> lookedUpAt_;  // the scene's structure version of the lookup
  std::vector<CanvasPart*> screenCanvases_;  // every screen canvas of the live scene, in scene order
  game::UILoseWindow* loseWindow_ = nullptr;
  game::OfflineReward* bankPanel_ = nullptr;
  ecs::GlobalVariable<float>* cargoVariable_ = nullptr;
  ecs::GlobalVariable<float>* fuelVariable_ = nullptr;
  ecs::GlobalVariable<int>* levelVariable_ = nullptr;
  ecs::GlobalVariable<float>* bankVariable_ = nullptr;
  std::optional<ecs::Filter> boats_;

  // What happened.
  Seen last_;
  bool started_ = false;
  std::optional<double> firstCatch_, firstSale_, firstPurchase_;
  int catches_ = 0, sales_ = 0, purchases_ = 0, deaths_ = 0, levelUps_ = 0;
  double nextSample_ = 0.0;
  std::vector<Sample> samples_;
  std::vector<Event> timeline_;
  json wallet_ = json::object();
};

void Bot::lookUp() {
  SceneGraph& graph = runtime_.graph();
  lookedUpAt_ = graph.structureVersion();
  screenCanvases_.clear();
  loseWindow_ = nullptr;
  struct Walk {
    Bot& bot;
    void operator()(Transform& t) {
      SceneObject& o = t.object();
      if (!o.isLive()) return;
      if (auto* c = o.part<CanvasPart>(); c != nullptr && o.part<render::WorldCanvasPart>() == nullptr)
        bot.screenCanvases_.push_back(c);
      if (bot.loseWindow_ == nullptr) bot.loseWindow_ = o.behaviour<game::UILoseWindow>();
      for (Transform* child : t.children()) (*this)(*child);
    }
  };
  for (Transform* root : graph.roots()) Walk{*this}(*root);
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
  const glm::vec2 centre = part->widget()->screenRect().center();
  input_.injectPointerDown(centre);
  input_.injectPointerUp(centre);
  return true;
}

// The stats a new player finds worth their money, most useful first: a bigger hold and stronger
// rods pay at once, speed shortens every trip, more rods and a wider reach come next.
constexpr StatType wanted[] = {StatType::cargo,  StatType::power,        StatType::speed, StatType::crewSize,
                               StatType::radius, StatType::teamBuilding, StatType::health};

bool Bot::shop(const Seen& seen) {
  if (shop_ == Shop::closed) {
    // After a sale, with money in the wallet, back at the base: have a look at the shop.
    if (!firstSale_ || now_ < shopNext_ || seen.cargo > 1e-4f || seen.money <= 0.0) return false;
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
  int bestRank = 0;
  bool saving = false;
  StatType bestType = StatType::health;
  for (Transform* root : runtime_.graph().roots()) {
    struct Walk {
      Bot& bot;
      const Seen& seen;
      SceneObject*& best;
      int& bestRank;
      bool& saving;
      StatType& bestType;
      void operator()(Transform& t) const {
        SceneObject& o = t.object();
        if (!o.activeInHierarchy()) return;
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
            // The least raised of the wanted stats first, the list's order between equals.
            const int rank = level * 16 + static_cast<int>(at - std::begin(wanted));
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
  ecs::Filter fish = w.filter().with<game::FishComponent, game::InitializedMarker>().build();
  w.each<game::FishComponent>(fish, [&](ecs::Entity e, game::FishComponent& f) {
    if (f.transform == nullptr || f.currentHealth <= 0.0f) return;
    if (!f.transform->object().activeInHierarchy()) return;
    // A new player keeps away from fish that bite back while others are about.
    if (w.has<game::EnemyMarker>(e)) return;
    const float size = static_cast<float>(f.size);
    smallest = std::min(smallest, size);
    if (size > free + 1e-4f) return;
    const glm::vec3 p = f.transform->position();
    const float d = glm::distance(glm::vec2(p.x, p.z), seen.boat);
    // A player heads for the fish that brings most for the time it takes: its money and experience
    // against the sail there and the catch (a rod's power on its health). A fish far out or too
    // strong for the rods loses to a small one close by until the boat is faster and stronger.
    float worth = f.exp;
    for (const game::Cost& c : f.cost)
      if (c.type == game::Currency::Type::Money) worth += c.value;
    const float sail = d / std::max(seen.speed, 1.0f);
    const float catching = std::max(f.minTimeCatching, f.health / std::max(seen.power, 1.0f));
    // A fish the rods would work on for half a minute is not one to try yet, whatever it pays.
    if (catching > maxCatchSeconds) return;
    // Its share of the sail home: the way back over the fish of its size a full hold takes.
    float homeDistance = std::numeric_limits<float>::infinity();
    for (const glm::vec2 b : bases)
      homeDistance = std::min(homeDistance, glm::distance(b, glm::vec2(p.x, p.z)));
    if (bases.empty()) homeDistance = 0.0f;
    const float home = homeDistance / std::max(seen.speed, 1.0f) * size / std::max(seen.capacity, 1.0f);
    const float cost = sail + catching + home + 1.0f;
    const float rate = worth / cost;
    if (rate > bestRate) {
      bestRate = rate;
      nearest = glm::vec2(p.x, p.z);
    }
  });
  // A player watches the fuel gauge: when what is left would barely bring the boat home, it turns
  // back whatever the hold holds, and goes out again once the base has filled the tank.
  float homeFromBoat = std::numeric_limits<float>::infinity();
  for (const glm::vec2 b : bases) homeFromBoat = std::min(homeFromBoat, glm::distance(b, seen.boat));
  if (!bases.empty() && seen.fuelPerSecond > 0.0f) {
    const float fuelHome =
        (homeFromBoat / std::max(seen.speed, 1.0f) + fuelMarginSeconds) * seen.fuelPerSecond;
    if (seen.fuel < fuelHome * 1.25f) refuel_ = true;
  }
  if (refuel_ && seen.fuel >= seen.fuelCapacity * 0.95f) refuel_ = false;
  if (refuel_) goal_ = Goal::sell;
  if (goal_ == Goal::sell && seen.cargo <= 1e-4f && !refuel_) goal_ = Goal::fish;
  if (goal_ == Goal::fish && seen.cargo > 1e-4f && (free + 1e-4f < smallest || !nearest)) goal_ = Goal::sell;
  if (goal_ == Goal::sell) {
    target_.reset();
    ecs::Filter bases = w.filter().with<game::BaseComponent>().build();
    float best = std::numeric_limits<float>::infinity();
    w.each<game::BaseComponent>(bases, [&](ecs::Entity, game::BaseComponent& b) {
      if (b.transform == nullptr) return;
      const glm::vec3 p = b.transform->position();
      const float d = glm::distance(glm::vec2(p.x, p.z), seen.boat);
      if (d < best) {
        best = d;
        target_ = glm::vec2(p.x, p.z);
      }
    });
    return;
  }
  target_ = nearest;
}

void Bot::steer(const Seen& seen) {
  if (!seen.alive || !target_) {
    input_.setScriptedAxes({0.0f, 0.0f}, false);
    return;
  }
  glm::vec2 to = *target_ - seen.boat;
  const float d = glm::length(to);
  // Over a fish: hold still while the rods work; at the base: the trigger does the selling.
  const float stopAt = goal_ == Goal::fish ? std::max(1.0f, seen.radius * 0.6f) : 2.0f;
  if (d < stopAt) {
    input_.setScriptedAxes({0.0f, 0.0f}, false);
    lastPlaceTime_ = now_;
    lastPlace_ = seen.boat;
    return;
  }
  glm::vec2 dir = to / d;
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
    if (now_ >= nextSample_) {
      samples_.push_back({now_, seen.money, seen.boatLevel, seen.cargo});
      nextSample_ = now_ + sampleInterval;
    }
    if (game::UILoseWindow* lose = loseWindow(); lose != nullptr && lose->isOpen()) {
      // Sunk: press "Revive" when the panel shows, after a moment's look.
      if (now_ >= nextClick_ && click("Lose/Panel/Revive")) add("revive", "");
      if (now_ >= nextClick_) nextClick_ = now_ + 1.0;
      input_.setScriptedAxes({0.0f, 0.0f}, false);
    } else if (bank(seen) || shop(seen)) {
      input_.setScriptedAxes({0.0f, 0.0f}, false);
    } else {
      if (now_ >= nextLook_) {
        decide(seen);
        nextLook_ = now_ + lookInterval;
      }
      steer(seen);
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
  // The longest stretch without a purchase or a level-up, within the run.
  double gap = 0.0, since = 0.0;
  for (const Event& e : timeline_)
    if (e.event == "purchase" || e.event == "levelUp") {
      gap = std::max(gap, e.t - since);
      since = e.t;
    }
  gap = std::max(gap, seconds - since);
  return json{{"seconds", seconds},
              {"firstCatch", orNull(firstCatch_)},
              {"firstSale", orNull(firstSale_)},
              {"firstPurchase", orNull(firstPurchase_)},
              {"catches", catches_},
              {"sales", sales_},
              {"purchases", purchases_},
              {"deaths", deaths_},
              {"bankCollects", bankCollects_},
              {"levelUps", levelUps_},
              {"boatLevel", last_.boatLevel},
              {"wallet", wallet},
              {"longestGap", std::round(gap * 100.0) / 100.0},
              {"timeline", timeline},
              {"wallSeconds", std::round(wallSeconds * 1000.0) / 1000.0}};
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

}  // namespace

void addPlaytestOptions(CLI::App& sim, PlaytestOptions& options) {
  sim.add_flag("--playtest", options.enabled,
               "a bot plays through the player's inputs (joystick, clicks) and reports the progression");
  sim.add_option("--report", options.report, "with --playtest: write the report as one JSON object")
      ->type_name("FILE");
  sim.add_option("--chart", options.chart,
                 "with --playtest: draw money, boat level and cargo over time (PNG)")
      ->type_name("FILE");
}

void runPlaytest(const PlaytestOptions& options, const PlaytestRun& run) {
  if (!std::filesystem::is_directory(run.content))
    throw UsageError("no content folder at " + run.content.string());
  const HeadlessSetup setup(run.noSave, run.workers, run.startTime);
  registerContentTypes();

  RuntimeOptions runtimeOptions;
  runtimeOptions.contentDirectory = run.content;
  runtimeOptions.seed = run.seed;
  Runtime runtime(runtimeOptions);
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
    if (run.startTime) Clock::device().advance(time().unscaledDeltaTime);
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
  if (!options.report.empty()) {
    std::ofstream out(options.report);
    out << report.dump(1) << "\n";
    if (!out) throw UsageError("cannot write the report to " + options.report);
  }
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
