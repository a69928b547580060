#pragma once
// The playtest bot's own declarations, shared by the files that hold its errands (playtest*.cpp):
// what it reads of the game each frame, what it remembers, and the errands it runs.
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
#include <functional>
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
#include "engine/scene/collider.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "game/base/base_component.hpp"
#include "game/base/base_provider.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/steering_components.hpp"
#include "game/boat/hud_panels.hpp"
#include "game/economy/offline_reward.hpp"
#include "game/economy/shop.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/fish/fish_component.hpp"
#include "game/framework/lose_window.hpp"
#include "game/framework/shown.hpp"
#include "game/state/currency.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/stat_types.hpp"
#include "game/state/variables.hpp"
#include "game/zones/zone_components.hpp"
#include "engine/ui/text.hpp"
#include "engine/core/number_text.hpp"

namespace dh::app::playtest {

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

// The stats a new player finds worth their money, most useful first: a bigger hold and stronger
// rods pay at once, speed shortens every trip, more rods and a wider reach come next.
constexpr StatType wanted[] = {StatType::cargo,  StatType::power,        StatType::speed, StatType::crewSize,
                               StatType::radius, StatType::teamBuilding, StatType::health};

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
  // Presses the object's widget; one out of sight in a scroll view is dragged into view first (then
  // this press was the drag, and the caller presses again on its next step).
  bool clickWidgetOf(SceneObject& object);
  bool scrollIntoView(const ui::Widget& widget);
  // The shop visit after a sale: opens the window, buys while something useful is affordable.
  bool shop(const Seen& seen);
  // A full bank is emptied: its window opened, Collect pressed, the window closed, all by clicks.
  bool bank(const Seen& seen);
  // --- mines (playtest_mines.cpp). While fishing, the bot sails to a mine worth the detour (its
  // store against the money the detour's time would have brought, or an upgrade that pays back) or
  // to an exchanger that trades for a currency a wanted price lacks. At a mine its window collects
  // and buys the upgrades that pay; at an exchanger the row of the lacking currency is pressed
  // until the price is covered, the price's money kept.
  bool minesErrand(const Seen& seen);
  bool mines(const Seen& seen);
  // A currency that the next level of a wanted stat asks for beyond the wallet.
  struct ExchangeNeed {
    game::Currency::Type currency = game::Currency::Type::Money;
    float asked = 0.0f;      // what the price asks of it
    double moneyKept = 0.0;  // the price's own money, not paid into exchanges
  };
  [[nodiscard]] std::vector<ExchangeNeed> exchangeNeeds(const Seen& seen) const;
  // The money that fishing brought a second over the last five minutes (sales and collects).
  [[nodiscard]] double moneyPerSecond() const;
  void mineUpgrades(const Seen& seen);
  enum class MineVisit { closed, mineOpen, mineCollecting, mineCollected, closing, exchangerOpen, exchangerDone };
  MineVisit mineVisit_ = MineVisit::closed;
  double mineStep_ = 0.0;
  double mineNext_ = 0.0;
  int mineUpgradePresses_ = 0;  // on this visit, upgrades or exchanges
  // What a press should change, checked on the next step: only what the game did is counted.
  ecs::Entity mineCollecting_;
  float mineStoreBefore_ = 0.0f;
  int mineLevelsBefore_ = 0;
  // The structures visited or given up on, with the time before which they are not sailed to.
  std::vector<std::pair<glm::vec2, double>> mineSitesResting_;
  std::optional<glm::vec2> mineErrandSite_;
  double mineErrandSince_ = 0.0;
  std::optional<ExchangeNeed> exchangePending_;  // pressed; counted once the wallet shows it
  float exchangeBefore_ = 0.0f;
  int mineCollects_ = 0;
  int mineUpgrades_ = 0;
  int exchanges_ = 0;

  // ads: the consent notice of a first start accepted; with the local ad service, the gift chest
  // opened and its reward watched for, a boost started from its panel when the alarm says one can
  // be (one reward every few minutes, not every offer), and an interstitial's card closed once it
  // can be (playtest_ads.cpp).
  bool ads();
  void countAdEvents();
  // The screen canvases that show, topmost first, laid out and handed to the pointer.
  void layOutCanvases();
  // What the bot reads or clicks, looked up in the live scene once and again only after objects
  // came, went or moved (a scene loaded, a popup made or destroyed); a window opened or closed only
  // turns objects on or off, which the per-frame check of the canvases sees.
  void lookUp();
  [[nodiscard]] game::UILoseWindow* loseWindow() const { return loseWindow_; }
  // The ways through the sea: the open gates (and the start wall once open), each as the points
  // on its two sides; distances from the boat to them over clear water.
  void plan(const Seen& seen);
  // The length of the way to `to` and the first point to steer for; nothing when no open way leads
  // there.
  [[nodiscard]] std::optional<std::pair<float, glm::vec2>> wayTo(glm::vec2 to);
  // The point whose way stands for `to`'s cell in this decision (the first asked about), kept for
  // the cell without working the way out yet.
  glm::vec2 cellPoint(glm::vec2 to);
  [[nodiscard]] bool clear(glm::vec2 a, glm::vec2 b) const;
  // A gate bought from its window: sail to it when the wallet and the level allow, read the price
  // and the level the window shows, press its buy button.
  bool buyGate(const Seen& seen);
  void noteGatesAndZones(const Seen& seen);

  // --- bots (playtest_bots.cpp)
  // botCatches, botDeliveries, botMoney: what the player's bots brought in the run; when the first
  // bot row was bought.
  [[nodiscard]] json botReport() const;
  // Each frame: the player's income and its time sailing home, the catchers' earnings, bot purchases.
  void noteBots(const Seen& seen);
  // In a decision: the way to the bot shop while a visit is under way; home to the shop now and then
  // while delivery boats sell the catch.
  bool botShopErrand(const Seen& seen);
  // The visit: decided when a row pays back within the horizon and the wallet holds its price; at
  // the shop its floating button pressed, the paying rows bought, the window closed.
  bool botShop(const Seen& seen);
  // `weighed`, when given, gets every row's gain and payback in words.
  [[nodiscard]] std::optional<StatType> botWorthBuying(const Seen& seen, std::string* weighed = nullptr) const;
  // Money a second the row's next level adds.
  [[nodiscard]] double botGain(const Seen& seen, StatType type) const;
  // Money a second one catcher bot of this damage earns, from the fish it would take on.
  [[nodiscard]] double catcherRate(float damage) const;
  // Money a second the player gains from delivery boats of this much room together.
  [[nodiscard]] double deliveryRate(const Seen& seen, float room) const;
  [[nodiscard]] bool botTrip() const { return bots_.visit != BotVisit::none; }
  enum class BotVisit { none, sailing, open, closing };
  struct BotsSeen {
    struct Mark {
      double t, income, sellSeconds, catcherSeconds, catchMoney;
    };
    bool started = false;
    double lastTime = 0.0, lastMoney = 0.0, lastCatchMoney = 0.0;
    double income = 0.0, sellSeconds = 0.0, catcherSeconds = 0.0;
    std::vector<Mark> window;  // every 30 s over the last ten minutes
    std::vector<int> levels;
    BotVisit visit = BotVisit::none;
    glm::vec2 shop{0.0f};
    double next = 0.0, step = 0.0, sailingSince = 0.0, nextWorthNote = 0.0;
    double lastShopVisit = 0.0;  // the shop window last open
    bool homeToShop = false;     // sailing home for the shop while the delivery boats sell
    int presses = 0, bought = 0;
    std::optional<double> firstBought;
  };
  BotsSeen bots_;
  // --- winter (playtest_winter.cpp)
  // The boat's cold and the frame's temperature, each frame; the report's winter figures.
  void noteWinter(const Seen& seen);
  // After a decision: in the winter sea, below the efficiency limit, the way to a campfire near by
  // (once) and out of the zone until the boat is warm again.
  void winterDecide(const Seen& seen);
  // At a campfire with brushwood for its next level: its window opened, Upgrade pressed, closed.
  bool campfireShop(const Seen& seen);
  // Snowflakes for an ice market row: the market is the next stop; at it, its floating button,
  // the rows the wallet pays (the cold's capacity first), the shop closed again.
  bool iceMarket(const Seen& seen);
  // With snowflakes for a row and the market within reach: steer to it (true).
  bool iceMarketTrip(const Seen& seen);
  // The ice market's row worth buying now (below its cap, paid by the wallet), or none.
  [[nodiscard]] SceneObject* iceMarketRowToBuy() const;
  void winterReport(json& out) const;
  // Baits and collections (playtest_baits.cpp): a bait dropped by the spawner the bot fishes, a
  // collection level's reward taken from the window. Each returns whether it holds the stick.
  bool baits(const Seen& seen);
  bool collections(const Seen& seen);
  [[nodiscard]] bool flyOver() const {
    ecs::World& w = runtime_.world();
    const ecs::Filter locked = w.filter().with<game::JoystickComponent, game::LockInputMarker>().build();
    return !locked.empty();
  }
  // look and feel (playtest_look.cpp): the structures' floating buttons.
  // Whether the widget at `path` shows and takes presses (its canvas group seen and interactable).
  [[nodiscard]] bool buttonShown(const std::string& path) const;
  // Where the structure of this kind stands on the sea (the last one placed, if several), if any.
  [[nodiscard]] std::optional<glm::vec2> structureSite(game::Structures structure) const;
  // A full bank is emptied at the bank building, where its button floats: the way there.
  bool bankErrand(const Seen& seen);
  bool bankSailing_ = false;  // on the way to the bank building (noted once a trip)
  // sea (playtest.cpp): whether the full bank holds more than the round trip's time would fish.
  bool bankWorthTheTrip(const Seen& seen, float fishingRate);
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
  std::vector<glm::vec2> nodes_;  // 0 is the boat, then two points a way
  std::vector<float> nodeDistance_;
  std::vector<int> nodeFirst_;  // the first node after the boat on the way to each node
  // The ways of a decision by 25-unit cell: the point the cell's way was (or will be) found for.
  struct CellWay {
    std::int64_t cell;
    glm::vec2 point;
    bool found;
    std::optional<std::pair<float, glm::vec2>> way;
  };
  std::vector<CellWay> ways_;
  bool waypoint_ = false;  // the target is a gate's side on the way, not the goal
  enum class GateBuy { none, sailing, pressed };
  GateBuy gateBuy_ = GateBuy::none;
  double gateBuyNext_ = 0.0;
  ecs::Entity gateToBuy_;
  std::optional<glm::vec2> gateSide_;

  // Looked up once (see lookUp()).
  std::optional<std::uint64_t> lookedUpAt_;  // the scene's structure version of the lookup
  std::vector<CanvasPart*> screenCanvases_;  // every screen canvas of the live scene, in scene order
  game::UILoseWindow* loseWindow_ = nullptr;
  game::FillCargoToContin* startWall_ = nullptr;
  ObjectId loseWindowObject_{}, startWallObject_{};  // kept while these objects live
  // The graph's list of canvas parts, and the versions of parts and order the screen canvases are of.
  const SceneGraph* canvasGraph_ = nullptr;
  std::size_t canvasList_ = 0;
  std::uint64_t canvasPartsSeen_ = 0, canvasOrderSeen_ = 0;
  game::OfflineReward* bankPanel_ = nullptr;
  ecs::GlobalVariable<float>* cargoVariable_ = nullptr;
  ecs::GlobalVariable<float>* fuelVariable_ = nullptr;
  ecs::GlobalVariable<int>* levelVariable_ = nullptr;
  ecs::GlobalVariable<float>* bankVariable_ = nullptr;
  std::optional<ecs::Filter> boats_;

  // Winter (playtest_winter.cpp).
  struct WinterState {
    bool inZone = false;
    bool entered = false;
    bool warming = false;  // heading for warmth
    float cold = 0.0f;
    float share = 0.0f;  // of the cold capacity
    float efficiency = 1.0f;
    double lastNote = 0.0;
    std::vector<glm::vec2> firesVisited;  // on this way out
    std::vector<glm::vec2> firesShopped;  // on this trip into the zone
  };
  WinterState winter_;
  enum class CampfireBuy { none, opened, pressed, closing };
  CampfireBuy campfireBuy_ = CampfireBuy::none;
  double campfireNext_ = 0.0;
  int campfireLevelBefore_ = 0;
  glm::vec2 campfireAt_{0.0f};
  int campfireUpgrades_ = 0;
  enum class IceMarketVisit { none, opened, closing };
  IceMarketVisit iceMarket_ = IceMarketVisit::none;
  double iceMarketNext_ = 0.0;
  int iceMarketPresses_ = 0;
  int iceMarketUpgrades_ = 0;
  float snowflakesSpent_ = 0.0f;
  // The last press on a row, judged at the next step by the row's level.
  const game::Attribute* pendingIceStat_ = nullptr;
  int pendingIceLevel_ = 0;
  float pendingIceHeld_ = 0.0f;
  float coldestTemperature_ = 0.0f;
  double winterSeconds_ = 0.0;
  float lowestEfficiency_ = 1.0f;
  // Baits and collections.
  enum class Collect { closed, open };
  Collect collect_ = Collect::closed;
  double collectStep_ = 0.0;
  double collectNext_ = 0.0;
  double baitNext_ = 0.0;
  int baitsPlaced_ = 0;
  int collectionRewards_ = 0;
  std::optional<double> firstBait_, firstCollectionLevel_;
  // ads (playtest_ads.cpp)
  double adsNext_ = 0.0;
  double adsRewardNext_ = 0.0;  // no reward offer taken before
  bool consentPressed_ = false;   // Accept pressed, the notice not yet seen gone
  std::uint32_t adCardSerial_ = 0;
  int chests_ = 0, boosts_ = 0, interstitials_ = 0;

  // What happened.
  Seen last_;
  bool started_ = false;
  std::optional<double> firstCatch_, firstSale_, firstPurchase_;
  int catches_ = 0, sales_ = 0, purchases_ = 0, deaths_ = 0, levelUps_ = 0;
  double nextSample_ = 0.0;
  std::vector<Sample> samples_;
  std::vector<Event> timeline_;
  json wallet_ = json::object();
  std::vector<std::pair<std::string, double>> gatesOpened_;
  std::vector<std::string> gatesSeenOpen_;
  int zonesReached_ = 1;  // the lagoon
  int nextLevelMinute_ = 10;
  std::vector<bool> zoneSeen_;
  std::vector<std::pair<int, int>> levelAt_;  // game minute, boat level
};


}  // namespace dh::app::playtest
