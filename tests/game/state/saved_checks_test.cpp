// What each saved record of the game may hold when it is read back, and what a damaged one becomes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "game/boat/boat_provider.hpp"
#include "game/economy/balance.hpp"
#include "game/state/boat_current_exp.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/fish_list_variable.hpp"
#include "game/state/player_prefs_extension.hpp"
#include "game/state/saveable_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;
using S = buy_types::StatType;
// Feeds good and damaged saved values to the checks that guard them and compares what comes out
// with the expected repair. Some tests call a check directly: it repairs its argument in place and
// returns a reason, which is empty when nothing had to change. Others put raw values into a memory
// store and read them through the game's variables, where a refused value must also be kept under
// its key + ".bad". The store has to hold the value before the variable first reads it, so each
// case clears and fills the store first.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Gives each test its own memory store, installed as the one the game code reads and writes.
class SavedChecksTest : public ::testing::Test {
 protected:
  void SetUp() override { setStore(&store); }
  // The store is a member of the fixture, so the global pointer to it is cleared before it is
  // destroyed.
  void TearDown() override {
    setStore(nullptr);
    Variables::instance = nullptr;
  }
  MemoryStore store;
};

// Money starts at 10 rather than 0, so a test can tell an amount reset to its start from one
// clamped to zero.
CurrencyDictionary catalogue() {
  CurrencyDictionary d;
  d.set(T::Money, CurrencyData{"Money", "icons/money", 10.0f, true, false, false});
  d.set(T::Caviar, CurrencyData{"Caviar", "icons/caviar", 0.0f, false, false, false});
  return d;
}

TEST_F(SavedChecksTest, AWalletKeepsOnlyTheCataloguesTypesWithFiniteAmountsOfZeroOrMore) {
  struct Case {
    int type;
    float amount;
    bool kept;
    float read;  // Money's start amount is 10
  };
  // Negative amounts, minus infinity among them, become 0, while NaN and plus infinity fall back
  // to the catalogue's start amount. Type 5 is one of the game's types but not in this catalogue,
  // so it is dropped just like 999 and -1.
  for (const Case& c : {Case{0, 4.0f, true, 4.0f}, Case{0, 0.0f, true, 0.0f}, Case{0, -100.0f, true, 0.0f},
                        Case{0, nan, true, 10.0f}, Case{0, inf, true, 10.0f}, Case{0, -inf, true, 0.0f},
                        Case{2, -1.0f, true, 0.0f}, Case{999, 5.0f, false, 0.0f}, Case{-1, 5.0f, false, 0.0f},
                        Case{5, 5.0f, false, 0.0f}}) {
    CurrencyDictionary wallet;
    wallet.set(static_cast<T>(c.type), CurrencyData{"x", "", c.amount});
    const std::string reason = checkWallet(wallet, catalogue());
    // A reason is expected whenever the type is dropped or the amount changes. For NaN the
    // comparison is false, so it counts as damaged, as it should.
    const bool fine = c.kept && c.read == c.amount;
    EXPECT_EQ(reason.empty(), fine) << c.type << " " << c.amount << ": " << reason;
    const CurrencyData* data = wallet.find(static_cast<T>(c.type));
    ASSERT_EQ(data != nullptr, c.kept) << c.type;
    if (data != nullptr) {
      EXPECT_EQ(data->value, c.read) << c.type << " " << c.amount;
    }
  }
  // Without a catalogue, any of the game's 27 types is one.
  CurrencyDictionary wallet;
  // Types count from 0, so 26 is the last valid one and 27 the first beyond the end.
  wallet.set(static_cast<T>(26), CurrencyData{"x", "", 1.0f});
  wallet.set(static_cast<T>(27), CurrencyData{"y", "", 1.0f});
  EXPECT_FALSE(checkWallet(wallet, {}).empty());
  EXPECT_TRUE(wallet.contains(static_cast<T>(26)));
  EXPECT_FALSE(wallet.contains(static_cast<T>(27)));
}

TEST_F(SavedChecksTest, ASavedWalletWithADamagedAmountKeepsTheRestAndItsTextAside) {
  const std::string key = "GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a01";
  // The quoted forms are how JSON carries non-finite numbers; 1e39 is a valid JSON number but lies
  // above the largest float, about 3.4e38.
  for (const std::string amount : {"\"NaN\"", "\"Infinity\"", "\"-Infinity\"", "-100", "1e39"}) {
    // Without this, the ".bad" copy from the previous amount would still be in the store.
    store.deleteAll();
    const std::string text =
        R"({"dictionary":{"keyData":[0,2,999],"valueData":[{"name":"Money","value":)" + amount +
        R"(},{"name":"Caviar","value":3},{"name":"Stranger","value":1}]}})";
    store.setString(key, text);
    log::Capture capture;
    ecs::World w;
    auto& wallet = w.globals().create<CurrencyVariable>("currency", "6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a01", catalogue(), true);
    const float money = wallet.Get(T::Money);
    // Either repair is accepted here, the clamp to zero or the start amount of 10; the test above
    // pins down which damage gets which.
    EXPECT_TRUE(money == 0.0f || money == 10.0f) << amount << ": " << money;
    EXPECT_EQ(wallet.Get(T::Caviar), 3.0f) << "the undamaged amounts stay";
    EXPECT_FALSE(wallet.value().contains(static_cast<T>(999)));
    EXPECT_EQ(store.getString(key + ".bad"), text);
    // The record has two faults, the amount and the unknown type 999, but is reported once as a
    // whole.
    EXPECT_EQ(capture.count(log::Level::error), 1u) << amount;
  }
}

// The same amount goes into cost and baseCost, so one expected number checks the repair of both.
FishComponent fishOf(int size, float money, float exp) {
  FishComponent f;
  f.fishName = "Sprat";
  f.size = size;
  f.cost = {Cost{T::Money, money}};
  f.baseCost = {Cost{T::Money, money}};
  f.exp = exp;
  return f;
}

TEST_F(SavedChecksTest, ACargoHoldsNoMoreFishThanItsHoldAndNoDamagedAmounts) {
  struct Case {
    FishComponent fish;
    int size;
    float money, exp;
  };
  // A size below 1 becomes 1, and a negative or non-finite cost or experience becomes 0. Unlike a
  // wallet amount, a fish's cost has no start amount to fall back to.
  for (const Case& c : {Case{fishOf(2, 5.0f, 1.0f), 2, 5.0f, 1.0f}, Case{fishOf(-5, 5.0f, 1.0f), 1, 5.0f, 1.0f},
                        Case{fishOf(0, 5.0f, 1.0f), 1, 5.0f, 1.0f}, Case{fishOf(1, -100.0f, 1.0f), 1, 0.0f, 1.0f},
                        Case{fishOf(1, nan, 1.0f), 1, 0.0f, 1.0f}, Case{fishOf(1, inf, 1.0f), 1, 0.0f, 1.0f},
                        Case{fishOf(1, 5.0f, nan), 1, 5.0f, 0.0f}, Case{fishOf(1, 5.0f, -3.0f), 1, 5.0f, 0.0f}}) {
    FishList list{c.fish};
    // Worked out from the untouched c.fish, because checkCargo repairs the copy in the list.
    const bool fine = c.fish.size == c.size && c.fish.cost[0].value == c.money && c.fish.exp == c.exp;
    // A hold of 18 has ample room for one fish, so a reason can come only from the fish's own
    // fields.
    EXPECT_EQ(checkCargo(list, 18.0f).empty(), fine) << c.fish.size << " " << c.fish.cost[0].value;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].size, c.size);
    EXPECT_EQ(list[0].cost[0].value, c.money);
    EXPECT_EQ(list[0].baseCost[0].value, c.money);
    EXPECT_EQ(list[0].exp, c.exp);
  }
  struct Length {
    std::size_t fish;
    float capacity;
    std::size_t kept;
  };
  // A fractional capacity rounds down, so 4.5 keeps 4 of 5 fish, and a NaN capacity keeps none
  // instead of letting the list through unchecked.
  for (const Length& l : {Length{18, 18.0f, 18}, Length{19, 18.0f, 18}, Length{5000, 18.0f, 18},
                          Length{5, 4.5f, 4}, Length{3, 0.0f, 0}, Length{3, nan, 0}}) {
    FishList list(l.fish, fishOf(1, 1.0f, 1.0f));
    // Marks the first fish, so that cutting the list from the wrong end would show.
    list[0].fishName = "first";
    EXPECT_EQ(checkCargo(list, l.capacity).empty(), l.fish == l.kept) << l.fish;
    EXPECT_EQ(list.size(), l.kept) << l.fish << " in " << l.capacity;
    if (!list.empty()) {
      EXPECT_EQ(list[0].fishName, "first") << "the fish caught first stay";
    }
  }
}

TEST_F(SavedChecksTest, ASavedBoatPositionLiesInTheSeaOrTheBoatStartsAtTheStart) {
  const glm::vec3 lo{-100.0f, -10.0f, -100.0f}, hi{100.0f, 10.0f, 100.0f};
  struct Case {
    std::vector<float> saved;
    bool kept;
  };
  // An empty list means no saved position and is fine. Otherwise there must be exactly three
  // numbers, each within its own axis's bounds, and the bounds themselves are allowed: {100, 10,
  // -100} is kept, {0, 0, 101} is not.
  for (const Case& c : {Case{{}, true}, Case{{1, 0, 2}, true}, Case{{100, 10, -100}, true},
                        Case{{1e30f, 0, 1e30f}, false}, Case{{0, 0, 101}, false}, Case{{-101, 0, 0}, false},
                        Case{{0, 11, 0}, false}, Case{{nan, 0, 0}, false}, Case{{1, 2}, false},
                        Case{{1, 2, 3, 4}, false}}) {
    std::vector<float> v = c.saved;
    EXPECT_EQ(checkSavedBoatPosition(v, lo, hi).empty(), c.kept) << c.saved.size();
    // A refused position is emptied as a whole, not clamped to the nearest edge.
    EXPECT_EQ(v, c.kept ? c.saved : std::vector<float>{});
  }
}

TEST_F(SavedChecksTest, SavedLevelsStayWithinWhatTheBalancePrices) {
  // Every stat has a highest level; the ones whose prices run out before 10,000 stop there.
  for (int t = 0; t < 20; ++t) {
    const auto type = static_cast<S>(t);
    const int top = Balance::MaxLevel(type);
    ASSERT_GE(top, 1) << t;
    ASSERT_LE(top, Balance::levelWithoutPrice);
    for (const auto& [currency, amount] : Balance::GetPrice(type, top).GetCurrencies())
      EXPECT_TRUE(std::isfinite(amount)) << t << " at " << top;
    // For a stat that stops early, the value or a price one level higher must be non-finite;
    // otherwise top would be a possible level but not the highest. Stats that reach
    // levelWithoutPrice are stopped by that cap instead.
    if (top < Balance::levelWithoutPrice) {
      bool real = std::isfinite(Balance::GetValue(type, top + 1));
      for (const auto& [currency, amount] : Balance::GetPrice(type, top + 1).GetCurrencies())
        real = real && std::isfinite(amount);
      EXPECT_FALSE(real) << "stat " << t << " has a real price above " << top;
    }
  }
  // Growing by 1.25 a level, a factor passes the largest float, about 3.4e38, at level 398.
  EXPECT_LT(Balance::MaxLevel(S::cargo), Balance::levelWithoutPrice) << "1.25^L runs out of floats";

  ecs::World w;
  CurrencyDictionary wallet = catalogue();
  Variables v = Variables::createIn(w.globals(), wallet, wallet);
  struct Case {
    std::string text;
    int read;
  };
  const int top = Balance::MaxLevel(S::cargo);
  // A negative level is clamped to 0 and one above the cap to the cap, so a damaged high level
  // does not throw the player back to the start.
  for (const Case& c : {Case{"3", 3}, Case{"-5", 0}, Case{"100000", top}, Case{"-1000000", 0}}) {
    store.deleteAll();
    store.setString("GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4003", c.text);
    // A new world for each case, since a variable that has already been read would not show the
    // newly stored text.
    ecs::World fresh;
    Variables vars = Variables::createIn(fresh.globals(), wallet, wallet);
    // The capture starts after createIn and still has to see the error, so the saved level is
    // checked when value() is first called, not when the variable is created.
    log::Capture capture;
    EXPECT_EQ((*vars.statCurrentLevel.find(S::cargo))->value(), c.read) << c.text;
    EXPECT_EQ(store.hasKey("GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4003.bad"), c.read != 3) << c.text;
    EXPECT_EQ(capture.count(log::Level::error), c.read != 3 ? 1u : 0u) << c.text;
  }
}

TEST_F(SavedChecksTest, TheBoatsExperienceIsAFiniteAmountOfZeroOrMore) {
  const std::string key = "GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a04";
  struct Case {
    StoreValue held;
    float read;
  };
  // Experience is stored as text, so the integer 7 is refused for its kind although the number
  // itself would be fine. Every refusal here ends at 0.
  for (const Case& c : {Case{std::string("12.5"), 12.5f}, Case{std::string("-1000000"), 0.0f},
                        Case{std::string("NaN"), 0.0f}, Case{std::string("Infinity"), 0.0f},
                        Case{std::string("1e39"), 0.0f}, Case{std::int32_t{7}, 0.0f}}) {
    store.deleteAll();
    store.setValue(key, c.held);
    ecs::World w;
    auto& exp = w.globals().create<BoatCurrentExp>("boatCurrentExp", "6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a04", 0.0f, true);
    EXPECT_EQ(exp.value(), c.read);
    EXPECT_EQ(store.hasKey(key + ".bad"), c.read != 12.5f);
  }
  // The legacy integer, as older versions kept it (an integer in the store), still counts once.
  store.deleteAll();
  store.setString(key, "1.5");
  store.setInt(BoatCurrentExp::legacyKey(), 3);
  ecs::World w;
  auto& exp = w.globals().create<BoatCurrentExp>("boatCurrentExp", "6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a04", 0.0f, true);
  // The legacy amount is added to the saved one: 1.5 + 3 = 4.5.
  EXPECT_EQ(exp.value(), 4.5f);
  // Under the legacy key an integer is the right kind, so it is taken over without being set
  // aside.
  EXPECT_FALSE(store.hasKey(BoatCurrentExp::legacyKey() + ".bad"));
}

TEST_F(SavedChecksTest, FixedKeysRefuseOtherKindsAndNumbersThatAreNotFinite) {
  struct Case {
    StoreValue held;
    double read;  // default 2
  };
  // The first number needs more digits than a float holds, so it also shows that the value stays a
  // double all the way. A bare number is refused, because the value belongs inside a JSON record
  // kept as text.
  for (const Case& c : {Case{std::string(R"({"value":63861234567.125})"), 63861234567.125},
                        Case{std::string(R"({"value":"NaN"})"), 2.0}, Case{std::string(R"({"value":"Infinity"})"), 2.0},
                        Case{std::int32_t{5}, 2.0}, Case{1.5f, 2.0}, Case{std::string("\xff\xfe"), 2.0}}) {
    store.deleteAll();
    store.setValue("playTimeSystem.startTime", c.held);
    log::Capture capture;
    SaveableVariable<double> v("playTimeSystem.startTime", 2.0);
    EXPECT_EQ(v.value(), c.read);
    // The good case does not read 2, so reading the default is enough to tell that a value was
    // refused.
    const bool refused = c.read == 2.0;
    ASSERT_EQ(store.hasKey("playTimeSystem.startTime.bad"), refused);
    if (refused) {
      // The index tells which kind the store value holds, so an integer set aside must not have
      // turned into text.
      EXPECT_EQ(store.value("playTimeSystem.startTime.bad")->index(), c.held.index()) << "kept as the kind it was";
      EXPECT_EQ(capture.count(log::Level::error), 1u);
    }
  }
  // A check of the value's meaning: a start time lies between year 1 and the end of year 9999.
  store.setString("playTimeSystem.startTime", R"({"value":-5})");
  SaveableVariable<double> start("playTimeSystem.startTime", 0.0);
  // The check is attached after construction and still applies, because it is in place before the
  // first value() call. The upper bound is in seconds: 3,652,059 days of 86,400.
  start.check = [](double& t) { return saved::checkRange(t, 0.0, 315537897600.0, 0.0); };
  EXPECT_EQ(start.value(), 0.0);
  // The last case of the loop left its own ".bad" copy in the store, so this also shows that a
  // newer refusal replaces an older one.
  EXPECT_EQ(store.getString("playTimeSystem.startTime.bad"), R"({"value":-5})");
}

TEST_F(SavedChecksTest, AFlagIsOneOrZero) {
  struct Case {
    StoreValue held;
    bool read;
    bool refused;
  };
  // Being refused and reading false are separate: 5 is set aside but still reads as true, while a
  // large negative number, text or NaN reads as false. The text "1" is refused because a flag is
  // stored as an integer.
  for (const Case& c : {Case{std::int32_t{1}, true, false}, Case{std::int32_t{0}, false, false},
                        Case{std::int32_t{-1000000}, false, true}, Case{std::int32_t{5}, true, true},
                        Case{std::string("1"), false, true}, Case{nan, false, true}}) {
    store.deleteAll();
    store.setValue("shopTutorial", c.held);
    EXPECT_EQ(PlayerPrefsExtension::GetBool("shopTutorial"), c.read);
    EXPECT_EQ(store.hasKey("shopTutorial.bad"), c.refused);
  }
}

}  // namespace
}  // namespace dh::game
