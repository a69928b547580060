/*
 * Turns rows of numbers and formulas into one MineKind per kind of mine, with income, capacity and
 * prices stored by level. Each family has its own builder; kinds() runs them all at the first
 * lookup and keeps the results until the program ends. The MineBalance functions then only read,
 * indexing the vectors through at(), which clamps the level to maxLevel. A builder therefore has
 * to fill all four vectors for every level from 0 to maxLevel.
 */
#include "game/mines/mine_balance.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "game/economy/mathf.hpp"

namespace dh::game {

namespace {

using T = Currency::Type;

struct TableRow {
  const char* name;
  T currency;
  std::array<float, 10> iv;  // levels 1 to 10
  // p[level] is the price of the step up from that level, so it starts one level before iv and cv;
  // its last entry, at level 10, is 0 because no step follows.
  std::array<float, 11> p;   // levels 0 to 10
  float b;
  std::array<float, 10> cv;  // levels 1 to 10
};

constexpr std::array<float, 11> kCommonPrices = {20, 150, 250, 400, 600, 800, 1000, 1200, 1500, 2000, 0};
constexpr std::array<float, 10> kCommonCapacity = {40, 140, 240, 400, 600, 800, 1000, 1200, 1500, 2000};

// Row 0 has to stay the common table: kinds() takes it by position and registers names from row 1
// on.
const std::array<TableRow, 6> kTables = {{
    {"", T::Money, {10, 15, 20, 30, 40, 50, 60, 75, 90, 110}, kCommonPrices, 10, kCommonCapacity},
    {"MineGold2", T::Money, {10, 15, 25, 35, 50, 70, 100, 150, 200, 250},
     {20, 30, 50, 80, 120, 170, 250, 400, 550, 700, 0}, 10,
     {40, 140, 240, 400, 600, 1000, 1500, 2000, 2500, 3000}},
    {"MineGold3", T::Money, {1, 15, 20, 30, 40, 50, 60, 75, 90, 110}, kCommonPrices, 10, kCommonCapacity},
    {"MineGold4", T::Money, {50, 80, 140, 250, 400, 550, 700, 900, 1200, 1500},
     {400, 1000, 2000, 3000, 4000, 6000, 8000, 10000, 12000, 15000, 0}, 400,
     {1000, 2000, 4000, 7000, 10000, 15000, 20000, 25000, 30000, 35000}},
    {"MineSF4", T::SpecialFish4, {0.2f, 0.3f, 0.5f, 0.75f, 1, 1.3f, 1.6f, 2, 2.5f, 3},
     {20, 30, 50, 70, 100, 150, 200, 300, 400, 600, 0}, 2, {6, 10, 20, 30, 50, 80, 120, 160, 200, 300}},
    {"MineSnowFlake8", T::SpecialFish4, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1},
     {500000, 1000000, 2000000, 3000000, 4000000, 5000000, 6000000, 7000000, 8000000, 10000000, 0}, 2,
     {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}},
}};

MineKind tableKind(const TableRow& row) {
  MineKind k;
  k.name = row.name;
  k.family = MineFamily::Table;
  k.maxLevel = 10;
  // Level 0 earns nothing and holds row.b. In the common table level 0 gives income 0, capacity 10
  // and price 20; level 1 gives 10, 40 and 150.
  for (int level = 0; level <= 10; ++level) {
    k.income.push_back(level == 0 ? 0.0f : row.iv[static_cast<std::size_t>(level - 1)]);
    k.capacity.push_back(level == 0 ? row.b : row.cv[static_cast<std::size_t>(level - 1)]);
    const Cost price{row.currency, row.p[static_cast<std::size_t>(level)]};
    k.incomePrice.push_back(price);
    k.capacityPrice.push_back(price);
  }
  return k;
}

struct MetalRow {
  const char* name;
  T currency;
  float s;  // factor on the level-0 income price
  float w;  // income at level 200
  float q;  // the sum of the income prices of levels 1 to 199
  bool powerCurves;
};

const std::array<MetalRow, 3> kMetals = {{
    {"MineBronzeMetall", T::Metall1, 0.0f, 10000.0f, 1000000.0f, true},
    {"MineSilverMetall", T::Metall1, 1.0f, 2000.0f, 3000000.0f, false},
    {"MineGoldMetall", T::Metall2, 1.0f, 400.0f, 1000000.0f, false},
}};

constexpr int kMetalLevels = 200;

MineKind metalKind(const MetalRow& row) {
  std::function<float(int)> F;
  std::function<float(int)> G;
  if (row.powerCurves) {
    F = [](int x) { return x <= 0 ? 0.0f : Mathf::Pow(static_cast<float>(x), 1.6f) + 5.0f; };
    G = [](int x) {
      const float fx = static_cast<float>(x);
      return fx * fx + 1.0f;
    };
  } else {
    // A grows by 0.1 a level up to level 10, then by 1; F sums A + 1. Tabulated for 0 to 201.
    auto A = std::make_shared<std::array<float, kMetalLevels + 2>>();
    // F captures this pointer by value, which keeps the table alive after the block ends; A is
    // needed only while the sums are built.
    auto Fs = std::make_shared<std::array<float, kMetalLevels + 2>>();
    (*A)[0] = 0.0f;
    (*Fs)[0] = 0.0f;
    for (int x = 1; x <= kMetalLevels + 1; ++x) {
      // The test is on x - 1, so the last small step leads to A[11] = 1.1, and A[12] is 2.1. Fs
      // starts 0, 1, 2.1, 3.3.
      const float f = (x - 1) <= 10 ? 0.1f : 1.0f;
      (*A)[static_cast<std::size_t>(x)] = (*A)[static_cast<std::size_t>(x - 1)] + f;
      (*Fs)[static_cast<std::size_t>(x)] =
          (*Fs)[static_cast<std::size_t>(x - 1)] + ((*A)[static_cast<std::size_t>(x - 1)] + 1.0f);
    }
    F = [Fs](int x) { return (*Fs)[static_cast<std::size_t>(std::clamp(x, 0, kMetalLevels + 1))]; };
    // F(x + 1) - F(x) is the unscaled income the step adds, so the price follows the gain, raised
    // by 1% of it per level. At level 200 this reads entry 201, the reason for the two extra
    // entries.
    G = [F](int x) { return (1.0f + 0.01f * static_cast<float>(x)) * (F(x + 1) - F(x)); };
  }
  // Scaling by kI makes the level-200 income row.w whatever the shape of F; kP likewise makes the
  // prices of levels 1 to 199 add up to row.q, with level 0 left out.
  const float kI = row.w / F(kMetalLevels);
  float sumG = 0.0f;
  for (int x = 1; x <= kMetalLevels - 1; ++x) sumG += G(x);
  const float kP = row.q / sumG;

  MineKind k;
  k.name = row.name;
  k.family = MineFamily::Metal;
  k.maxLevel = kMetalLevels;
  k.translatedNames = false;
  for (int level = 0; level <= kMetalLevels; ++level) {
    const float fl = static_cast<float>(level);
    k.income.push_back(F(level) * kI);
    // Sized on the next level's F, since F(0) is 0 and would leave a level-0 mine no room:
    // MineBronzeMetall starts at 2 * 6 * kI, about 25.
    k.capacity.push_back((0.4f * fl + 2.0f) * F(level + 1) * kI);
    float incomePrice = G(level) * kP;
    // Only the income price takes the factor: at 0 the first income upgrade is free, while the
    // first capacity upgrade still costs half of G(0) * kP.
    if (level == 0) incomePrice *= row.s;
    k.incomePrice.push_back({row.currency, incomePrice});
    k.capacityPrice.push_back({row.currency, G(level) * kP * 0.5f});
  }
  return k;
}

struct BonusRow {
  const char* name;
  T currency;
  float (*F)(float);
  float (*G)(float);
};

const std::array<BonusRow, 3> kBonuses = {{
    {"MineMetallBonusMoney", T::Metall1, [](float x) { return 500000.0f * x; },
     [](float x) { return 200.0f * (2.0f * x + 1.0f); }},
    {"MineMetallBonusSnowFlake", T::Metall2, [](float x) { return 20.0f * Mathf::Pow(x, 1.5f); },
     [](float x) { return 10.0f * (1.5f * Mathf::Pow(x, 1.5f) + 1.0f); }},
    {"MineMetallBonusCaviar", T::Metall3, [](float x) { return 2.0f * Mathf::Pow(x, 0.7f); },
     [](float x) { return 50.0f * (2.0f * x + 1.0f); }},
}};

constexpr int kBonusLevels = 500;

MineKind bonusKind(const BonusRow& row) {
  MineKind k;
  k.name = row.name;
  k.family = MineFamily::Bonus;
  k.maxLevel = kBonusLevels;
  k.translatedNames = false;
  for (int level = 0; level <= kBonusLevels; ++level) {
    const float fl = static_cast<float>(level);
    k.income.push_back(row.F(fl));
    // F(fl + 1) keeps the capacity above 0 at level 0, where the income is 0: MineMetallBonusMoney
    // starts with 2 * 500000 = 1000000.
    k.capacity.push_back((0.1f * fl + 2.0f) * row.F(fl + 1.0f));
    k.incomePrice.push_back({row.currency, row.G(fl)});
    k.capacityPrice.push_back({row.currency, row.G(fl)});
  }
  return k;
}

constexpr int kGold7Levels = 100;

MineKind gold7Kind() {
  static constexpr std::array<T, 5> cycle = {T::SpecialFish4, T::SpecialFish2, T::SpecialFish5, T::SpecialFish1,
                                             T::SpecialFish3};
  MineKind k;
  k.name = "MineGold7";
  k.family = MineFamily::Gold7;
  k.maxLevel = kGold7Levels;
  k.capacityDescription = "Maximum loot";
  for (int level = 0; level <= kGold7Levels; ++level) {
    const float fl = static_cast<float>(level);
    k.income.push_back(30.0f * Mathf::Pow(fl, 1.5f) + 10.0f);
    k.capacity.push_back(1200.0f * fl * fl + 100000.0f);
    const int round = level / 5;
    // Every fifth step is dearer and grows with the square of the round: level 13 costs 3 * 2 + 5
    // = 11 SpecialFish1, level 14 costs 3 * 4 + 20 = 32 SpecialFish3.
    const float amount = level % 5 == 4 ? static_cast<float>(3 * round * round + 20) : static_cast<float>(3 * round + 5);
    const Cost price{cycle[static_cast<std::size_t>(level % 5)], amount};
    k.incomePrice.push_back(price);
    k.capacityPrice.push_back(price);
  }
  return k;
}

struct Kinds {
  MineKind common;
  // std::less<> lets kind() search with a string_view without making a string. The map sorts its
  // keys, so names keeps the tables' order separately.
  std::map<std::string, MineKind, std::less<>> named;
  std::vector<std::string> names;
};

const Kinds& kinds() {
  // MineUpdateSystem keeps pointers to these entries in its attributes, so they must not change or
  // move after this one build.
  static const Kinds all = [] {
    Kinds k;
    k.common = tableKind(kTables[0]);
    auto add = [&k](MineKind kind) {
      k.names.push_back(kind.name);
      k.named.emplace(kind.name, std::move(kind));
    };
    for (std::size_t i = 1; i < kTables.size(); ++i) add(tableKind(kTables[i]));
    for (const MetalRow& row : kMetals) add(metalKind(row));
    for (const BonusRow& row : kBonuses) add(bonusKind(row));
    add(gold7Kind());
    return k;
  }();
  return all;
}

std::size_t at(const MineKind& kind, int level) {
  return static_cast<std::size_t>(std::clamp(level, 0, kind.maxLevel));
}

Price onePrice(const Cost& cost) {
  Price p;
  p.set(cost.type, cost.value);
  return p;
}

}  // namespace

const MineKind& MineBalance::kind(std::string_view mineName) {
  const Kinds& k = kinds();
  const auto found = k.named.find(mineName);
  return found != k.named.end() ? found->second : k.common;
}

const std::vector<std::string>& MineBalance::kindNames() {
  return kinds().names;
}

float MineBalance::incomeValue(const MineKind& kind, int level) {
  return kind.income[at(kind, level)];
}

float MineBalance::capacityValue(const MineKind& kind, int level) {
  return kind.capacity[at(kind, level)];
}

Price MineBalance::incomePrice(const MineKind& kind, int level) {
  return onePrice(kind.incomePrice[at(kind, level)]);
}

Price MineBalance::capacityPrice(const MineKind& kind, int level) {
  return onePrice(kind.capacityPrice[at(kind, level)]);
}

}  // namespace dh::game
