// The A/B cohort without bots on the real scenes: the main shop's list hides the four bot rows and
// stacks the others without a gap, nothing sells a bot stat, and a cohort drawn during the first
// game hides them from then on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/canvas.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/economy/balance.hpp"
#include "game/economy/shop.hpp"
#include "game/state/buy_events.hpp"
#include "game/game_run.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

using S = buy_types::StatType;

constexpr const char* kCohortKey = "ABTest_TNoBots_CurrentCohort";

struct Shop {
  explicit Shop(MemoryStore& kept) {
    runtime = test::startGame(kept, [](Runtime& r) { return r.graph().find("ShopScreen") != nullptr; });
    if (runtime->graph().find("ShopScreen") == nullptr) throw std::runtime_error("the shop scene did not load");
    canvas = &runtime->graph().find("ShopScreen")->part<CanvasPart>()->canvas();
    canvas->setScreenSize({1920.0f, 1080.0f});
    frames(3);
  }
  ~Shop() { test::stopGame(runtime); }
  Shop(const Shop&) = delete;
  Shop& operator=(const Shop&) = delete;

  void frames(int n) { test::stepFrames(*runtime, n); }
  ui::Widget& content() {
    ui::Widget* at = &canvas->root();
    for (const char* name : {"ShopWindow", "Pages", "Stats", "View", "Content"}) {
      at = at->findChild(name);
      if (at == nullptr) throw std::runtime_error(std::string("no widget ") + name);
    }
    return *at;
  }
  // The rows of the main shop's list in their order (stats, then items: stat none), with whether
  // each shows and its height.
  struct Row {
    S stat;
    bool shown;
    float y;
  };
  std::vector<Row> rows() {
    std::vector<Row> out;
    ui::Widget& c = content();
    for (std::size_t i = 0; i < c.childCount(); ++i) {
      ui::Widget& w = c.child(i);
      out.push_back({S::none, w.activeSelf, w.rect.anchoredPosition.y});
    }
    // Which stat each row sells: its entry's buy button is the row's.
    for (ecs::Entity e : runtime->world().filter().with<ShopStatComponent>().build()) {
      const ShopStatComponent& entry = runtime->world().get<ShopStatComponent>(e);
      if (entry.buttonUpgrade == nullptr) continue;
      for (std::size_t r = 0; r < c.childCount(); ++r)
        if (c.child(r).findChild("Buy") == entry.buttonUpgrade->owner) out[r].stat = entry.type;
    }
    return out;
  }

  std::unique_ptr<Runtime> runtime;
  ui::Canvas* canvas = nullptr;
};

// Rows that show are stacked one spacing apart from the top, whatever is hidden between them.
void expectStackedWithoutGaps(const std::vector<Shop::Row>& rows) {
  std::vector<float> ys;
  for (const Shop::Row& r : rows)
    if (r.shown) ys.push_back(r.y);
  ASSERT_GE(ys.size(), 3u);
  const float spacing = ys[0] - ys[1];
  EXPECT_GT(spacing, 0.0f);
  for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_FLOAT_EQ(ys[i - 1] - ys[i], spacing) << "row " << i;
}

TEST(NoBotsCohort, TheMainShopHidesTheFourBotRowsOnlyInThatCohort) {
  for (const int cohort : {0, 1}) {
    MemoryStore store;
    store.setInt("isTestInitialized", 1);
    store.setInt("shopTutorial", 1);
    store.setInt(kCohortKey, cohort);
    Shop shop(store);
    const std::vector<Shop::Row> rows = shop.rows();
    int botRows = 0, otherRows = 0;
    for (const Shop::Row& r : rows) {
      if (r.stat == S::none) {
        EXPECT_TRUE(r.shown) << "an item's row, cohort " << cohort;
      } else if (isBotStat(r.stat)) {
        ++botRows;
        EXPECT_EQ(r.shown, cohort == 0) << statTypeName(r.stat) << ", cohort " << cohort;
      } else {
        ++otherRows;
        EXPECT_TRUE(r.shown) << statTypeName(r.stat) << ", cohort " << cohort;
      }
    }
    EXPECT_EQ(botRows, 4);
    EXPECT_GT(otherRows, 4);
    expectStackedWithoutGaps(rows);
  }
}

TEST(NoBotsCohort, NothingSellsABotStatInThatCohort) {
  MemoryStore store;
  store.setInt("isTestInitialized", 1);
  store.setInt(kCohortKey, 1);
  Shop shop(store);
  const float price = Balance::GetPrice(S::catcherBotCount, 0)[Currency::Type::Money];
  Currency::currencies().Set({Currency::Type::Money, price * 10.0f});
  shop.frames(2);
  requiredGlobal<BuyStatEventEnum>(shop.runtime->world(), "buyStat").publish(S::catcherBotCount);
  shop.frames(3);
  EXPECT_EQ((*Variables::instance->statCurrentLevel.find(S::catcherBotCount))->value(), 0);
  EXPECT_FLOAT_EQ(Currency::currencies().Get(Currency::Type::Money), price * 10.0f);
}

TEST(NoBotsCohort, ACohortDrawnDuringTheFirstGameHidesTheRowsFromThenOn) {
  MemoryStore store;
  store.setInt("shopTutorial", 1);
  Shop shop(store);
  for (const Shop::Row& r : shop.rows()) EXPECT_TRUE(r.shown);
  store.setInt(kCohortKey, 1);  // as the remote configuration's draw stores it
  shop.frames(2);
  const std::vector<Shop::Row> rows = shop.rows();
  for (const Shop::Row& r : rows) EXPECT_EQ(r.shown, !isBotStat(r.stat)) << statTypeName(r.stat);
  expectStackedWithoutGaps(rows);
}

}  // namespace
}  // namespace dh::game
