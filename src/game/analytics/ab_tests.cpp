/*
 * Assigns the player's cohorts from remote configuration and answers the game's questions from the
 * stored result. The update retries CheckRemoteConfig until a full pass over the tests succeeds,
 * and a stored flag then stops further passes, in later runs as well. Each question goes through
 * cohortOf to the registered instance and reads the store again, so a newly drawn cohort takes
 * effect at once. The same update switches scene objects whose test holds. The order of the test
 * list ties the questions to their tests.
 */
#include "game/analytics/ab_tests.hpp"

#include <cctype>
#include <charconv>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/analytics/game_analytics_service.hpp"
#include "game/analytics/play_time_system.hpp"
#include "game/state/player_prefs_extension.hpp"

namespace dh::game {

namespace {

// The tests in the order they are configured; the questions find them by this index.
enum TestIndex : std::size_t {
  // These values index the list built in the ABTestingSystem constructor, so both must keep the
  // same order: a test inserted in only one of them makes the later questions read another test's
  // cohort.
  TInter,
  TRewardCD,
  TBonusHas,
  TBanner,
  TFastInter,
  TUpgrInter,
  TBalance,
  TRewValue,
  TInterMany,
  TNoBots,
  TNoSound,
  TNoMines,
  TNoSpecFish,
  TInertion,
};

struct BalanceFactors {
  float resources;
  float experience;
};
// "TBalance": resources and experience factors by cohort.
constexpr BalanceFactors kBalance[9] = {{1, 1},    {0.5f, 0.5f}, {2, 2},    {0.5f, 1}, {0.5f, 2},
                                        {1, 0.5f}, {1, 2},       {2, 0.5f}, {2, 1}};

// A whole number as the remote configuration gives it: optional spaces and sign, decimal digits.
bool parseWhole(std::string_view text, std::int32_t& out) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The end check refuses trailing characters: "12a" would otherwise read as 12.
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

int ABTest::CurrentCohort() const {
  const std::string& key = cohortKey();
  const std::optional<StoreValue> held = store().value(key);
  if (!held) return 0;
  // get_if gives nullptr when the store holds another kind of value, which the refusal below tells
  // apart from a number out of range.
  const std::int32_t* cohort = std::get_if<std::int32_t>(&*held);
  if (cohort != nullptr && *cohort >= 0 && *cohort < CountCohort) return *cohort;
  saved::keepAside(key, *held,
                   cohort == nullptr ? "not a whole number"
                                     : "cohort " + std::to_string(*cohort) + " is not one of the " +
                                           std::to_string(CountCohort) + " cohorts of the test");
  // Writing 0 makes the next read find a valid cohort, so the same bad value is set aside once and
  // not at every question.
  store().setInt(key, 0);
  return 0;
}

void ABTest::setCurrentCohort(int cohort) const {
  store().setInt(cohortKey(), cohort);
}

// State changes only after the value has parsed. Without a service the value is "0", which leaves
// the stored cohort as it is.
bool ABTest::CheckConfig(ecs::World& world) {
  const GameAnalyticsService* service = GameAnalyticsService::current();
  const std::string value = service != nullptr ? service->getRemoteConfigsValueAsString(Name, "0") : "0";
  std::int32_t parsed = 0;
  if (!parseWhole(value, parsed)) {
    log::error("ABInit: Test ={} has the remote value \"{}\", not a whole number: the tests wait for the next try",
               Name, value);
    return false;
  }
  State = parsed;
  InitCohort(world);
  return true;
}

// A State of 2 or more matches no branch: the stored cohort stays and only the last line logs it.
void ABTest::InitCohort(ecs::World& world) {
  if (State == 1) {
    setCurrentCohort(Random::shared().range(0, CountCohort));
    const int c = CurrentCohort();
    reportAnalyticsEvent(world, "ABTestInitialization", Name, std::to_string(c));
    log::debug("ABInit: Test ={} Cohort = {}", Name, c);
  } else if (State == 0) {
    log::debug("ABInit: Test ={} Cohort = {}DISABLED", Name, CurrentCohort());
  } else if (State < 0) {
    // -1 is cohort 0, -2 cohort 1 (a cohort past the test's is refused when read back); as a wide
    // number, so that the smallest 32-bit value cannot overflow.
    setCurrentCohort(static_cast<int>(-static_cast<std::int64_t>(State) - 1));
    // Read back so that the event carries the cohort really in force. For a test of 2 cohorts,
    // State -3 stores 2, CurrentCohort refuses it and writes 0, and the event reports 0.
    const int c = CurrentCohort();
    log::debug("ABInit: Test ={} Cohort = {} CONSTANT", Name, c);
    reportAnalyticsEvent(world, "ABTestInitializationConstantCohort", Name, std::to_string(c));
  }
  log::debug("ABInit: Test ={} Cohort = {} State = {}", Name, CurrentCohort(), State);
}

ABTestingSystem::ABTestingSystem()
    : tests{{"TInter", 0, 2},     {"TRewardCD", 0, 2}, {"TBonusHas", 0, 2},   {"TBanner", 0, 2},
            {"TFastInter", 0, 2}, {"TUpgrInter", 0, 2}, {"TBalance", 0, 9},   {"TRewValue", 0, 2},
            {"TInterMany", 0, 4}, {"TNoBots", 0, 2},   {"TNoSound", 0, 2},    {"TNoMines", 0, 2},
            {"TNoSpecFish", 0, 2}, {"TInertion", 0, 2}} {}

ABTestingSystem::~ABTestingSystem() {
  if (Instance == this) Instance = nullptr;
}

const ABTest* ABTestingSystem::test(std::string_view name) const {
  for (const ABTest& t : tests)
    if (t.Name == name) return &t;
  return nullptr;
}

void ABTestingSystem::onAwake() {
  // The first system to awake answers the static questions; a later one does not replace it while
  // it lives.
  if (Instance == nullptr) Instance = this;
  if (GameAnalyticsService* service = GameAnalyticsService::current()) service->initialize();
  log::debug("ABInit: the clock check against a web server is skipped: this game has no network");
  if (PlayerPrefsExtension::GetBool(kInitializedKey)) isFirstInit = false;
  disablers_ = world().filter().with<ABDisabler>().build();
}

void ABTestingSystem::onUpdate(float deltaTime) {
  // CheckRemoteConfig does not clear isFirstInit, so in the run that sets the tests it is the
  // stored flag that ends the tries.
  if (isFirstInit && !PlayerPrefsExtension::GetBool(kInitializedKey)) {
    untilCheck_ -= deltaTime;
    if (untilCheck_ <= 0.0f) {
      // Adding the interval keeps the overshoot: at -0.1 the next try is due in 1.9 seconds. After
      // a frame of several seconds the value may stay below 0, and the next frame tries again.
      untilCheck_ += kCheckInterval;
      CheckRemoteConfig();
    }
  }
  for (ecs::Entity e : disablers_) {
    ABDisabler& d = world().get<ABDisabler>(e);
    // A disabler is polled until its test holds, since the cohort may be drawn after the scene has
    // started. Once handled it is not touched again, so other code may change the object's active
    // state later.
    if (d.bInited) continue;
    const bool holds = d.switchObject == ABDisablerVariants::Bots ? TestNoBots() : TestNoMines();
    if (!holds) continue;
    if (d.object != nullptr) d.object->setActive(d.state);
    d.bInited = true;
  }
}

// Each early return leaves the flag unset, so a later call can try again, as long as play time has
// not passed the window.
void ABTestingSystem::CheckRemoteConfig() {
  if (PlayerPrefsExtension::GetBool(kInitializedKey)) return;
  if (PlayTimeSystem::_playTime > kWindowSeconds) return;
  const GameAnalyticsService* service = GameAnalyticsService::current();
  if (service == nullptr || !service->isRemoteConfigsReady()) return;
  for (ABTest& t : tests)
    if (!t.CheckConfig(world())) return;
  // Set only after every test took its value. If one value does not parse, the tests before it
  // already have their cohorts written, and the next try starts again from the first test.
  PlayerPrefsExtension::SetBool(kInitializedKey, true);
}

// The index is not checked, so callers pass TestIndex values only. Without an instance the answer
// is cohort 0, which the yes-or-no questions read as no.
int ABTestingSystem::cohortOf(std::size_t index) {
  return Instance == nullptr ? 0 : Instance->tests[index].CurrentCohort();
}

bool ABTestingSystem::IsShowInter() { return cohortOf(TInter) == 1; }
bool ABTestingSystem::GetRewardedCooldownExperementalCohort() { return cohortOf(TRewardCD) == 1; }
bool ABTestingSystem::GetShowBonusButton() { return cohortOf(TBonusHas) == 1; }
bool ABTestingSystem::GetHasBanner() { return cohortOf(TBanner) == 1; }
bool ABTestingSystem::IsFastInter() { return cohortOf(TFastInter) == 1; }
bool ABTestingSystem::IsUpgrInter() { return cohortOf(TUpgrInter) == 1; }
// Cohort 3, for example, halves resources (0.5) and leaves experience at 1. The range check guards
// the table access should the cohort count ever outgrow the nine rows.
float ABTestingSystem::GetBalanceResourcesKoef() {
  const int c = cohortOf(TBalance);
  return c >= 0 && c < 9 ? kBalance[c].resources : 1.0f;
}
float ABTestingSystem::GetBalanceExpKoef() {
  const int c = cohortOf(TBalance);
  return c >= 0 && c < 9 ? kBalance[c].experience : 1.0f;
}
float ABTestingSystem::GetRewardValueKoef() { return cohortOf(TRewValue) == 1 ? 2.0f : 1.0f; }
// The cohort itself is the answer: interstitialPauses uses it as the row of its table.
int ABTestingSystem::GetInterManyProfileNumber() { return cohortOf(TInterMany); }
bool ABTestingSystem::TestNoBots() { return cohortOf(TNoBots) == 1; }
bool ABTestingSystem::TestNoSound() { return cohortOf(TNoSound) == 1; }
bool ABTestingSystem::TestNoMines() { return cohortOf(TNoMines) == 1; }
bool ABTestingSystem::TestNoSpecialFish() { return cohortOf(TNoSpecFish) == 1; }
bool ABTestingSystem::TestInertion() { return cohortOf(TInertion) == 1; }

}  // namespace dh::game
