/*
 * Pins down how a wallet of currency amounts behaves in arithmetic, in comparisons, over time and
 * in its saved JSON form. The fixture sets a memory store and creates wallets in a world whose
 * frames pass only when a test calls update. A change can be read at once, is written to the store
 * at the end of that frame and reaches subscribers in the following one, so the tests count
 * updates to tell these steps apart. The tests outside the fixture need no world: they pass text
 * straight through the saved form's reader and writer, or check Price and the currency names.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/system.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "game/state/currency_saved_form.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;

// Each entry gets its type's name, an empty icon and default flags, so a second call with the same
// amounts builds an equal dictionary that can serve as an expected value.
CurrencyDictionary wallet(std::initializer_list<std::pair<T, float>> amounts) {
  CurrencyDictionary d;
  for (const auto& [type, amount] : amounts)
    d.set(type, CurrencyData{std::string(currencyTypeName(type)), "", amount});
  return d;
}

// The store is set through a global setter, so TearDown has to clear it before the member it
// points to is destroyed. GoogleTest builds a new fixture for each test, so no saved text passes
// from one test to the next.
class WalletTest : public ::testing::Test {
 protected:
  void SetUp() override { setStore(&store); }
  void TearDown() override { setStore(nullptr); }

  CurrencyVariable& make(CurrencyDictionary initial,
                         std::string_view id = "00000000000000000000000000000001") {
    // The id decides the store key, "GV_" followed by the id. A test that needs a second wallet
    // passes another id, or both would share one saved text.
    return world.globals().create<CurrencyVariable>("wallet", id, std::move(initial), true);
  }

  MemoryStore store;
  ecs::World world;
};

// Follows one wallet through chained changes. Money goes 10 + 5 = 15, * 2 = 30, / 4 = 7.5, + 1 -
// 10 = -1.5; Caviar goes 2 - 0.5 = 1.5, + 1 = 2.5, then is set to 7.
TEST_F(WalletTest, OperatorsChangeTheLeftWalletInPlace) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}, {T::Caviar, 2}}));
  CurrencyVariable& v = make(wallet({{T::Money, 5}, {T::SnowFlake, 9}}), "00000000000000000000000000000002");
  CurrencyVariable& result = w + v;
  EXPECT_EQ(&result, &w);
  EXPECT_EQ(w.Get(T::Money), 15);
  EXPECT_FALSE(w.value().contains(T::SnowFlake)) << "types the wallet lacks are skipped";
  w - CurrencyTuple{T::Caviar, 0.5f};
  EXPECT_EQ(w.Get(T::Caviar), 1.5f);
  w* CurrencyTuple{T::Money, 2};
  EXPECT_EQ(w.Get(T::Money), 30);
  w / CurrencyList{{T::Money, 4}};
  EXPECT_EQ(w.Get(T::Money), 7.5f);
  w + std::vector<Cost>{{T::Money, 1}, {T::Caviar, 1}};
  w - Cost{T::Money, 10};
  EXPECT_EQ(w.Get(T::Money), -1.5f) << "amounts are never clamped";
  EXPECT_EQ(w.Get(T::Caviar), 2.5f);
  w.Set({T::Caviar, 7});
  EXPECT_EQ(w.Get(T::Caviar), 7);
}

TEST_F(WalletTest, AListNamingATypeTwiceAppliesItTwice) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}}));
  // 10 + 3 + 3 = 16: entries of the same type are neither merged nor overwritten.
  w + CurrencyList{{T::Money, 3}, {T::Money, 3}};
  EXPECT_EQ(w.Get(T::Money), 16);
}

TEST_F(WalletTest, AMissingTypeIsAProgrammingError) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}}));
  // The tuple is built with parentheses because the preprocessor splits macro arguments at commas
  // that only braces enclose.
  EXPECT_THROW(w + CurrencyTuple(T::Caviar, 1.0f), std::out_of_range);
  EXPECT_THROW((void)w.Get(T::Caviar), std::out_of_range);
  EXPECT_THROW(w.Set({T::Caviar, 1.0f}), std::out_of_range);
  EXPECT_FALSE(w.value().contains(T::Caviar)) << "a missing type is never added";
}

TEST_F(WalletTest, AnOperationNamingAMissingTypeChangesNothing) {
  // A price listing a type the wallet lacks must not be half paid when the error is caught.
  CurrencyVariable& w = make(wallet({{T::Money, 10}}));
  world.update(0.016f);
  // Money stands before the missing Caviar, so paying entry by entry would already have left 6
  // when the exception came. All types must be checked before the first amount is touched.
  EXPECT_THROW(w - CurrencyList({{T::Money, 4}, {T::Caviar, 1}}), std::out_of_range);
  EXPECT_THROW(w - (std::vector<Cost>{{T::Money, 4}, {T::Caviar, 1}}), std::out_of_range);
  EXPECT_EQ(w.Get(T::Money), 10);
  EXPECT_EQ(w.value().size(), 1u);
  // A change would be written by the first of these updates, so the missing key shows that neither
  // the failed operations nor the creation of the wallet caused a write.
  world.update(0.016f);
  world.update(0.016f);
  EXPECT_FALSE(store.hasKey(w.saveKey())) << "nothing changed, nothing is written";
}

TEST_F(WalletTest, DivisionByZeroIsKept) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}}));
  // Float division gives infinity here instead of an error, and the wallet stores it; the saved
  // form therefore has to cope with infinite amounts.
  w / CurrencyTuple{T::Money, 0};
  EXPECT_TRUE(std::isinf(w.Get(T::Money)));
}

// A list comparison holds when it holds for every entry, and here > and < accept equal amounts as
// well, unlike the same operators on a tuple. Since != wants every entry to differ, it is not the
// negation of ==: against the mixed list both are false, because Money matches and Caviar does
// not.
TEST_F(WalletTest, ListComparisonsTestEveryEntry) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}, {T::Caviar, 2}}));
  const CurrencyList exact = {{T::Money, 10}, {T::Caviar, 2}};
  EXPECT_TRUE(w > exact);
  EXPECT_TRUE(w >= exact);
  EXPECT_TRUE(w < exact);
  EXPECT_TRUE(w <= exact);
  EXPECT_TRUE(w == exact);
  EXPECT_FALSE(w != exact);
  const CurrencyList mixed = {{T::Money, 10}, {T::Caviar, 3}};
  EXPECT_FALSE(w == mixed);
  EXPECT_FALSE(w != mixed) << "one equal entry makes != false";
  EXPECT_FALSE(w >= mixed);
  EXPECT_TRUE(w <= mixed);
  // The question is asked about the list, not the wallet: the list's Caviar of 3 is more than the
  // wallet's 2. The static forms compare the entries with a plain number instead: 10 and 3 are
  // above 2.5, and 3 is below 4.
  EXPECT_TRUE(w.AtLeastOneIsMore(mixed));
  EXPECT_FALSE(w.AtLeastOneIsMore(exact));
  EXPECT_TRUE(CurrencyVariable::AtLeastOneIsMore(mixed, 2.5f));
  EXPECT_TRUE(CurrencyVariable::AtLeastOneIsLess(mixed, 4));
  EXPECT_FALSE(w.AtLeastOneIsLess(mixed));
  const CurrencyList empty;
  // With no entry to fail, all six operators are true at once, so a caller cannot read an empty
  // list as a failed comparison.
  EXPECT_TRUE(w == empty && w != empty && w < empty && w > empty && w <= empty && w >= empty);
}

// For a single tuple > is strict, so 10 > 10 is false, whereas a list holding the same amount
// would pass.
TEST_F(WalletTest, TupleComparisonsArePlain) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}}));
  EXPECT_TRUE(w == CurrencyTuple(T::Money, 10));
  EXPECT_FALSE(w > CurrencyTuple(T::Money, 10));
  EXPECT_TRUE(w >= CurrencyTuple(T::Money, 10));
  EXPECT_TRUE(w < CurrencyTuple(T::Money, 11));
  EXPECT_TRUE(w != CurrencyTuple(T::Money, 11));
}

TEST_F(WalletTest, ChangesReachSubscribersNextFrame) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}}));
  std::vector<float> seen;
  auto sub = w.subscribe([&](std::span<const CurrencyDictionary> batch) {
    for (const auto& d : batch) seen.push_back(d.at(T::Money).value);
  });
  world.update(0.016f);
  // Starts from an empty record after a full frame, so that only the two additions below can be
  // counted.
  seen.clear();
  w + CurrencyTuple{T::Money, 1};
  w + CurrencyTuple{T::Money, 1};
  EXPECT_FALSE(w.isPublished());
  world.update(0.016f);
  EXPECT_EQ(seen.size(), 0u) << "published for the next frame, not this one";
  world.update(0.016f);
  // Two changes in one frame arrive as two entries; they are not merged into one.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(w.Get(T::Money), 12);
}

// Runs a callback in its frame update.
class CallOnUpdate : public ecs::System {
 public:
  explicit CallOnUpdate(std::function<void()> fn) : fn_(std::move(fn)) {}
  void onUpdate(float) override {
    // Calling an empty std::function throws, hence the test before the call.
    if (fn_) fn_();
  }

 private:
  std::function<void()> fn_;
};

// Each entry of the delivered sequence is the wallet as it stands at delivery: a money display
// shows a change made in the delivery frame itself, not a copy from the moment of publication.
TEST_F(WalletTest, SubscribersGetTheWalletInItsStateAtDelivery) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}, {T::Caviar, 1}}));
  std::function<void()> during;
  // The system holds a reference to the local function, so the test can fill it in later for one
  // chosen frame. No frame may run after the test body has returned.
  world.addSystem<CallOnUpdate>([&] {
    if (during) during();
  });
  std::vector<std::pair<float, float>> seen;  // money, caviar of every delivered entry
  std::vector<std::string> texts;             // what a text bound to the wallet reads in the frame
  auto sub = w.subscribe([&](std::span<const CurrencyDictionary> batch) {
    for (const auto& d : batch) seen.emplace_back(d.at(T::Money).value, d.at(T::Caviar).value);
  });
  world.update(0.016f);
  w + CurrencyTuple{T::Money, 1};
  w + CurrencyTuple{T::Money, 1};
  world.update(0.016f);  // the publications turn visible at the end of this frame
  ASSERT_TRUE(seen.empty());
  during = [&] {
    // The delivery frame: another change before the frame's end.
    w + CurrencyTuple{T::Caviar, 5};
    w.Set({T::Money, 40});
    // Runs after both changes, so the text of each of the two pending entries already shows Money
    // 40 and Caviar 1 + 5 = 6.
    for (std::size_t i = 0; i < w.batchSize(); ++i) texts.push_back(w.textAt(i));
    // Makes the callback run in one frame only. It has to stay the last statement, because the
    // assignment destroys the closure that is executing.
    during = nullptr;
  };
  world.update(0.016f);
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [money, caviar] : seen) {
    EXPECT_EQ(money, 40.0f) << "the state at delivery, not the 11 or 12 of publication";
    EXPECT_EQ(caviar, 6.0f);
  }
  ASSERT_EQ(texts.size(), 2u);
  for (const std::string& t : texts) EXPECT_EQ(t, w.toText(w.value()));
  EXPECT_EQ(w.lastText(), w.toText(w.value()));
  // The changes of the delivery frame are delivered again in the next frame, as they stand then.
  seen.clear();
  world.update(0.016f);
  // Two entries again, one for the Caviar addition and one for the Set made during the previous
  // frame.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back(), (std::pair{40.0f, 6.0f}));
}

TEST_F(WalletTest, EveryOperationChangesInPlacePublishesNextFrameAndReturnsTheWallet) {
  // Every case starts from a wallet with Money 10 and Caviar 1 and a second wallet with Money 2;
  // the last field is the Money expected afterwards. The operands are chosen so that results are
  // exact in binary, such as 10 / 8 = 1.25, and can be compared with plain equality.
  struct Case {
    const char* name;
    std::function<CurrencyVariable&(CurrencyVariable&, CurrencyVariable&)> op;
    float money;
  };
  // The lambdas spell out their reference return type: without it they would return a copy, and
  // the address check below could not succeed.
  const std::vector<Case> cases = {
      {"W + V", [](auto& w, auto& v) -> CurrencyVariable& { return w + v; }, 12},
      {"W - V", [](auto& w, auto& v) -> CurrencyVariable& { return w - v; }, 8},
      {"W * V", [](auto& w, auto& v) -> CurrencyVariable& { return w * v; }, 20},
      {"W / V", [](auto& w, auto& v) -> CurrencyVariable& { return w / v; }, 5},
      {"W + L",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w + CurrencyList{{T::Money, 3}};
       },
       13},
      {"W - L",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w - CurrencyList{{T::Money, 3}};
       },
       7},
      {"W * L",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w * CurrencyList{{T::Money, 3}};
       },
       30},
      {"W / L",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w / CurrencyList{{T::Money, 4}};
       },
       2.5f},
      {"W + p",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w + CurrencyTuple{T::Money, 1};
       },
       11},
      {"W - p",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w - CurrencyTuple{T::Money, 1};
       },
       9},
      {"W * p",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w * CurrencyTuple{T::Money, 0.5f};
       },
       5},
      {"W / p",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w / CurrencyTuple{T::Money, 8};
       },
       1.25f},
      {"W + C",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w + std::vector<Cost>{{T::Money, 2}};
       },
       12},
      {"W - C",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w - std::vector<Cost>{{T::Money, 2}};
       },
       8},
      {"W + c",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w + Cost{T::Money, 6};
       },
       16},
      {"W - c",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w - Cost{T::Money, 6};
       },
       4},
      {"W += p",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w += CurrencyTuple{T::Money, 1};
       },
       11},
      {"Set",
       [](auto& w, auto&) -> CurrencyVariable& {
         return w.Set({T::Money, 77});
       },
       77},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A world for each case keeps its pending changes and subscribers apart from the others. The
    // store is shared by all cases, so each wallet gets its own 32-digit id and cannot load what
    // an earlier case saved.
    ecs::World fresh;
    const std::string id = fmt::format("{:032x}", ++n);
    auto& w =
        fresh.globals().create<CurrencyVariable>("w", id, wallet({{T::Money, 10}, {T::Caviar, 1}}), true);
    auto& v = fresh.globals().create<CurrencyVariable>("v", "", wallet({{T::Money, 2}}), false);
    int deliveries = 0;
    float delivered = -1;
    auto sub = w.subscribe([&](std::span<const CurrencyDictionary> batch) {
      deliveries += static_cast<int>(batch.size());
      delivered = batch.back().at(T::Money).value;
    });
    EXPECT_EQ(&c.op(w, v), &w) << c.name;
    EXPECT_EQ(w.Get(T::Money), c.money) << c.name << ": changed at once, in place";
    EXPECT_EQ(w.Get(T::Caviar), 1) << c.name;
    EXPECT_FALSE(w.isPublished()) << c.name;
    fresh.update(0.016f);
    EXPECT_EQ(deliveries, 0) << c.name << ": not in this frame";
    // The store already holds the new amount while the subscribers have heard nothing: saving
    // comes one frame before delivery.
    EXPECT_EQ(readCurrencyDictionary(store.getString(w.saveKey())).at(T::Money).value, c.money) << c.name;
    fresh.update(0.016f);
    EXPECT_EQ(deliveries, 1) << c.name << ": in the next frame";
    EXPECT_EQ(delivered, c.money) << c.name;
  }
}

TEST_F(WalletTest, ReadingAndComparingNeitherChangeNorPublish) {
  CurrencyVariable& w = make(wallet({{T::Money, 10}}));
  world.update(0.016f);
  static_cast<void>(w.Get(T::Money));
  static_cast<void>(w >= CurrencyList{{T::Money, 3}});
  static_cast<void>(w == CurrencyTuple{T::Money, 3});
  static_cast<void>(w.AtLeastOneIsMore(CurrencyList{{T::Money, 3}}));
  // Two frames, enough for a write and then a delivery to show up if reading had counted as a
  // change.
  world.update(0.016f);
  world.update(0.016f);
  EXPECT_FALSE(w.isPublished());
  EXPECT_FALSE(store.hasKey(w.saveKey()));
}

TEST_F(WalletTest, AssigningATupleSetsTheMainWallet) {
  CurrencyVariable& main = make(wallet({{T::Money, 10}}));
  Variables shared;
  shared.currency = &main;
  Variables::instance = &shared;
  // Finds the wallet through the shared Variables instance and sets the amount: Money becomes 3,
  // not 13.
  CurrencyVariable& result = CurrencyVariable::FromTuple({T::Money, 3});
  // The global points at a local object and has to be cleared before that object goes out of
  // scope.
  Variables::instance = nullptr;
  EXPECT_EQ(&result, &main);
  EXPECT_EQ(main.Get(T::Money), 3);
}

// Three values compete for Money: the initial 0, the saved 70 and the current 70 + 50 = 120. The
// reset must bring back the first one.
TEST_F(WalletTest, ForceResetReturnsToTheScenesInitialValueAndPublishesNextFrame) {
  store.setString("GV_00000000000000000000000000000001",
                  R"({"dictionary":{"keyData":[0,2],"valueData":[{"value":70},{"value":9}]}})");
  CurrencyVariable& w = make(wallet({{T::Money, 0}, {T::Caviar, 1}}));
  w + CurrencyTuple{T::Money, 50};
  EXPECT_EQ(w.Get(T::Money), 120) << "the saved wallet was loaded first";
  int deliveries = 0;
  auto sub = w.subscribe(
      [&](std::span<const CurrencyDictionary> batch) { deliveries += static_cast<int>(batch.size()); });
  world.update(0.016f);
  world.update(0.016f);
  // The two frames above have used up the delivery of the addition, so what is counted from here
  // on comes from the reset.
  deliveries = 0;
  w.ForceReset();
  EXPECT_EQ(w.value(), wallet({{T::Money, 0}, {T::Caviar, 1}})) << "the initial value, not the loaded one";
  world.update(0.016f);
  EXPECT_EQ(deliveries, 0);
  EXPECT_EQ(readCurrencyDictionary(store.getString(w.saveKey())), wallet({{T::Money, 0}, {T::Caviar, 1}}));
  world.update(0.016f);
  EXPECT_EQ(deliveries, 1);
}

TEST(WalletSavedForm, IsWrittenByteForByte) {
  CurrencyDictionary d;
  d.set(T::Caviar, {"Caviar", "icons/caviar", 2.5f, true, false, true});
  d.set(T::Money, {"Money", "", 0.1f, false, true, false});
  EXPECT_EQ(
      writeCurrencyDictionary(d),
      R"({"dictionary":{"keyData":[2,0],"valueData":[)"
      R"({"name":"Caviar","icon":"icons/caviar","value":2.5,"primary":true,"special":false,"forceShow":true},)"
      R"({"name":"Money","icon":"","value":0.1,"primary":false,"special":true,"forceShow":false}]}})");
  EXPECT_EQ(readCurrencyDictionary(writeCurrencyDictionary(d)), d);
  EXPECT_EQ(writeCurrencyDictionary({}), R"({"dictionary":{"keyData":[],"valueData":[]}})");
}

// Floats of this size are 4096 apart, and 50400002048 is 12304688 * 4096, so a writer that drops
// digits would read back a neighbour. JSON has no number for infinity, yet a negative infinity
// must survive as well.
TEST(WalletSavedForm, FloatsReadBackExactly) {
  CurrencyDictionary d;
  d.set(T::Money, {"", "", 50400002048.0f});
  d.set(T::Caviar, {"", "", 0.3f});
  d.set(T::SnowFlake, {"", "", -std::numeric_limits<float>::infinity()});
  const CurrencyDictionary back = readCurrencyDictionary(writeCurrencyDictionary(d));
  EXPECT_EQ(back.at(T::Money).value, 50400002048.0f);
  EXPECT_EQ(back.at(T::Caviar).value, 0.3f);
  EXPECT_EQ(back.at(T::SnowFlake).value, -std::numeric_limits<float>::infinity());
}

TEST(WalletSavedForm, ReadingStopsAtTheShorterArrayAndTheLaterDuplicateWins) {
  // The arrays are paired by position: 0 takes 1, 2 takes 2, then 0 takes 3 and replaces the first
  // Money. Key 5 has no value left and is dropped. In the second text it is the surplus value that
  // is ignored, and fields missing from an entry read as empty or false.
  const CurrencyDictionary d = readCurrencyDictionary(
      R"({"dictionary":{"keyData":[0,2,0,5],"valueData":[{"value":1},{"value":2},{"value":3}]}})");
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d.at(T::Money).value, 3);
  EXPECT_EQ(d.at(T::Caviar).value, 2);
  EXPECT_FALSE(d.contains(T::SpecialFish3));
  const auto order = d.entries();
  EXPECT_EQ(order[0].first, T::Money) << "a replaced entry keeps its place";
  const CurrencyDictionary fewerKeys = readCurrencyDictionary(
      R"({"dictionary":{"keyData":[2],"valueData":[{"value":1,"primary":true},{"value":2}]}})");
  EXPECT_EQ(fewerKeys.entries(), (std::vector<CurrencyDictionary::Entry>{{T::Caviar, {"", "", 1, true}}}));
}

TEST_F(WalletTest, SavedWalletReplacesTheInitialValueAndIsWrittenAtTheFrameEnd) {
  const std::string key = "GV_00000000000000000000000000000001";
  store.setString(key, R"({"dictionary":{"keyData":[0],"valueData":[{"name":"Money","value":42}]}})");
  CurrencyVariable& w = make(wallet({{T::Money, 0}, {T::Caviar, 5}}));
  EXPECT_EQ(w.Get(T::Money), 42);
  EXPECT_FALSE(w.value().contains(T::Caviar)) << "the saved dictionary replaces the whole value";
  w + CurrencyTuple{T::Money, 1};
  // One frame is enough for the write: 42 + 1 = 43 replaces the old text under the same key.
  world.update(0.016f);
  EXPECT_EQ(readCurrencyDictionary(store.getString(key)).at(T::Money).value, 43);
}

TEST_F(WalletTest, TheCatalogueCompletesAnOlderWallet) {
  const std::string key = "GV_00000000000000000000000000000001";
  store.setString(key, R"({"dictionary":{"keyData":[0],"valueData":[{"name":"Money","value":42}]}})");
  CurrencyVariable& w = make({});
  const CurrencyDictionary catalogue = wallet({{T::Money, 0}, {T::BrushWood, 7}});
  // Only types the wallet lacks are added, with the catalogue's amount, and their number is
  // returned. Money keeps its 42 although the catalogue says 0, and a second call finds nothing to
  // add.
  EXPECT_EQ(completeWallet(w, catalogue), 1);
  EXPECT_EQ(w.Get(T::Money), 42);
  EXPECT_EQ(w.Get(T::BrushWood), 7);
  EXPECT_EQ(completeWallet(w, catalogue), 0);
}

TEST_F(WalletTest, AnUnreadableSavedWalletKeepsTheDefaultAndTheText) {
  const std::string key = "GV_00000000000000000000000000000001";
  const std::string bad = R"({"dictionary":{"keyData":[0],"valueData":[{"value":"lots"}]}})";
  store.setString(key, bad);
  // Has to exist before the wallet is first read, since that is when the error is logged.
  log::Capture capture;
  CurrencyVariable& w = make(wallet({{T::Money, 5}}));
  EXPECT_EQ(w.Get(T::Money), 5);
  EXPECT_EQ(capture.count(log::Level::error), 1u);
  EXPECT_EQ(store.getString(key + ".bad"), bad);
  // This wallet is created before its bad text is stored and still reports it: the saved form is
  // loaded on first use, not on creation. Broken JSON is treated like a value of the wrong kind,
  // with the text copied under the ".bad" key.
  CurrencyVariable& other = make(wallet({{T::Money, 6}}), "00000000000000000000000000000009");
  store.setString("GV_00000000000000000000000000000009", "{not json");
  EXPECT_EQ(other.Get(T::Money), 6);
  EXPECT_EQ(store.getString("GV_00000000000000000000000000000009.bad"), "{not json");
  EXPECT_EQ(capture.count(log::Level::error), 2u);
}

// Unlike a wallet, a price answers 0 for a type it lacks. Setting a known type again keeps its
// slot, and removing an absent type does nothing. The order is that of the slots, not of
// insertion: SnowFlake is added last but comes first, in the slot Caviar left.
TEST(Price, IndexerAndOrder) {
  Price p;
  p.set(T::Caviar, 3);
  p.set(T::Money, 5);
  EXPECT_EQ(p[T::SnowFlake], 0.0f);
  EXPECT_EQ(p.GetcurrencyByType(T::Caviar), 3.0f);
  p.set(T::Caviar, 4);
  EXPECT_EQ(p.GetCostCurrencies(), (std::vector<Cost>{{T::Caviar, 4}, {T::Money, 5}}));
  p.RemoveType(T::Caviar);
  p.RemoveType(T::Caviar);
  p.set(T::SnowFlake, 1);
  EXPECT_EQ(p.GetCurrencies(), (std::vector<CurrencyTuple>{{T::SnowFlake, 1}, {T::Money, 5}}))
      << "a new entry takes the freed slot";
  EXPECT_EQ((Cost{T::Money, 2}).getTuple(), (CurrencyTuple{T::Money, 2}));
}

TEST(CurrencyType, NamesAndNumbers) {
  EXPECT_EQ(allCurrencyTypes().size(), 27u);
  EXPECT_EQ(static_cast<int>(T::BrushWood), 26);
  // The numbers are stored in saved wallets.
  const std::vector<std::string_view> names = {
      "Money",        "Fertilizer",     "Caviar",         "SpecialFish1", "SpecialFish2", "SpecialFish3",
      "SpecialFish4", "SpecialFish5",   "SpecialFish6",   "SpecialFish7", "MiniCaviar",   "HardCurrency",
      "KeyMoney",     "KeyCaviar",      "KeySpecialFish", "SnowFlake",    "Metall1",      "Metall2",
      "Metall3",      "Metall4",        "Metall5",        "Metall6",      "Metall7",      "BoneMinion",
      "BoneBoss",     "OctopusBossKey", "BrushWood"};
  // A type moved to another position would turn saved amounts into a different currency, so each
  // number is tied to its name in both directions.
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(currencyTypeName(static_cast<T>(i)), names[i]) << i;
    EXPECT_EQ(parseCurrencyType(names[i]), static_cast<T>(i)) << names[i];
  }
  EXPECT_EQ(currencyTypeName(T::Metall1), "Metall1");
  EXPECT_EQ(parseCurrencyType("OctopusBossKey"), T::OctopusBossKey);
  EXPECT_FALSE(parseCurrencyType("Gold"));
}

}  // namespace
}  // namespace dh::game
