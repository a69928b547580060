// The bot shop beside the first base, headless: its floating button shows while the boat is at the
// Bots structure, opens the window with the four bot stats as shop rows, and a row bought with the
// money for it brings the bot out at the shop.
#include <gtest/gtest.h>

#include "engine/scene/widget_part.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/bots/bot_components.hpp"
#include "game/economy/balance.hpp"

namespace dh::game {
namespace {

using S = buy_types::StatType;

struct BotShop : MainScene {
  ui::Canvas* canvas = nullptr;
  void SetUp() override {
    MainScene::SetUp();
    // The screens load after the sea.
    for (int i = 0; i < 600 && runtime->graph().find("BotsScreen") == nullptr; ++i) frames(1);
    frames(3);
    SceneObject* screen = runtime->graph().find("BotsScreen");
    ASSERT_NE(screen, nullptr) << "the bot shop's screen did not load";
    canvas = &screen->part<CanvasPart>()->canvas();
    canvas->setScreenSize({1920.0f, 1080.0f});
  }
  ui::Widget& widget(std::string_view path) {
    ui::Widget* at = &canvas->root();
    std::size_t from = 0;
    while (from <= path.size()) {
      const std::size_t to = std::min(path.find('/', from), path.size());
      at = at->findChild(path.substr(from, to - from));
      if (at == nullptr) throw std::runtime_error("no widget " + std::string(path));
      from = to + 1;
    }
    return *at;
  }
  bool press(ui::Widget& target) {
    const ui::Widget* took = canvas->click(target.screenPosition());
    frames(2);
    return took == &target;
  }
  float buttonAlpha() { return widget("BotsButton").canvasGroup()->alpha; }
  std::size_t catchers() {
    std::size_t n = 0;
    for (ecs::Entity e : world().filter().with<BotComponent, CatcherBotComponent>().build()) {
      static_cast<void>(e);
      ++n;
    }
    return n;
  }
};

TEST_F(BotShop, TheButtonShowsAtTheShopAndItsWindowSellsTheFourBotStats) {
  EXPECT_EQ(buttonAlpha(), 0.0f) << "hidden away from the shop";
  boat().transform->setPosition({16.0f, 0.0f, -4.0f});
  frames(5);
  ASSERT_EQ(buttonAlpha(), 1.0f) << "shown while the boat is at the Bots structure";
  ASSERT_TRUE(press(widget("BotsButton")));
  frames(30);
  ui::Widget& content = widget("BotShopWindow/View/Content");
  ASSERT_EQ(content.childCount(), 4u) << "one row a bot stat";

  // Short of money the first row's buy button is blocked; with the price it buys a catcher bot.
  const float price = Balance::GetPrice(S::catcherBotCount, 0)[Currency::Type::Money];
  ASSERT_GT(price, 0.0f);
  ui::Widget& buy = *content.child(0).findChild("Buy");
  EXPECT_FALSE(press(buy) && stat(S::catcherBotCount) == 1) << "not bought without the money";
  EXPECT_EQ(stat(S::catcherBotCount), 0);
  Currency::currencies().Set({Currency::Type::Money, price});
  frames(2);
  ASSERT_TRUE(press(buy));
  EXPECT_EQ(stat(S::catcherBotCount), 1);
  EXPECT_EQ(mainMoney(), 0.0f);
  frames(2);
  EXPECT_EQ(catchers(), 1u) << "the bot came out at the shop";

  boat().transform->setPosition({0.0f, 0.0f, 120.0f});
  frames(5);
  EXPECT_EQ(buttonAlpha(), 0.0f) << "hidden again when the boat leaves";
}

// The bot shop's scene loads after the shop's first drawing: its rows are drawn as they come, not
// at the next sale (the wallet does not change here).
TEST_F(BotShop, ItsRowsShowTheirNamesAndPricesBeforeAnySale) {
  ui::Widget& content = widget("BotShopWindow/View/Content");
  ASSERT_EQ(content.childCount(), 4u);
  const char* names[] = {"Fishing bots", "Fishing bot speed", "Delivery boats", "Delivery boat capacity"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    ui::Widget* name = content.child(i).findChild("Name");
    ui::Widget* price = content.child(i).findChild("Buy") != nullptr ? content.child(i).findChild("Buy")->findChild("Price0") : nullptr;
    ASSERT_NE(name, nullptr);
    ASSERT_NE(price, nullptr);
    ASSERT_NE(name->text(), nullptr);
    EXPECT_NE(name->text()->text.find(names[i]), std::string::npos) << name->text()->text;
    ASSERT_NE(price->text(), nullptr);
    EXPECT_FALSE(price->text()->text.empty()) << "no price on the buy button";
  }
}

}  // namespace
}  // namespace dh::game
