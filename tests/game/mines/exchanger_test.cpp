// Exchangers: the pictures on the structure, the window's list of the nearest exchanger's offers
// and the exchange itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/content_types.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/button.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/economy/attribute.hpp"
#include "game/mines/mine_update_system.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/mines/exchanger_components.hpp"
#include "game/mines/exchanger_systems.hpp"
#include "mines_fixture.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;
using testing::ClockPinned;
using testing::MinesWorld;

// Each side is judged by itself: one currency throughout gives that currency's icon, two different
// ones give the picture passed in. Amounts play no part, as in the second case, where 5000 and 800
// money still show the money icon.
TEST(ExchangerIcons, TheStructureShowsItsCurrenciesOrTheManyCurrenciesPicture) {
  struct Case {
    const char* what;
    std::vector<ExchangeData> offers;
    std::string from, to;
  };
  const std::string many = "currency_many";
  const std::vector<Case> cases = {
      {"one offer", {{T::Caviar, T::Money, 1, 1000}}, currencyIcon(T::Caviar), currencyIcon(T::Money)},
      {"same pay, different gains",
       {{T::Money, T::Caviar, 5000, 1}, {T::Money, T::SpecialFish1, 800, 1}},
       currencyIcon(T::Money), many},
      {"different pay, same gain",
       {{T::SpecialFish1, T::Money, 1, 50}, {T::SpecialFish2, T::Money, 1, 60}},
       many, currencyIcon(T::Money)},
      {"both differ", {{T::SpecialFish1, T::Money, 1, 50}, {T::Money, T::SpecialFish2, 1, 60}}, many, many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [from, to] = ExchangerProvider::iconsFor(c.offers, many);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
}

// The window has no rows of its own: `ExchangeRow` is the template for one offer, and its copies
// go under `Entries`. The row's object is itself the button, hence the "." for `exchange`, while
// the icons and texts are paths to its children.
constexpr const char* kWindowScene = R"({
  "scene": "exchangers",
  "systems": ["SetupExchangerInterfaceSystem", "ExchangeSystem"],
  "objects": [
    {"name": "Screen", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}], "children": [
      {"name": "Window", "components": [{"type": "Widget", "sizeDelta": [800, 600]},
        {"type": "ExchangerInterfaceProvider", "entriesParent": "./Entries", "entry": "ExchangeRow"}],
       "children": [{"name": "Entries", "components": [{"type": "Widget", "sizeDelta": [800, 500]}]}]}]}
  ],
  "templates": [
    {"name": "ExchangeRow", "components": [
      {"type": "Widget", "sizeDelta": [700, 100], "kinds": ["image", "button"]},
      {"type": "ExchangerEntryProvider", "exchange": ".", "iconFrom": "./From", "iconTo": "./To",
       "fromText": "./FromText", "toText": "./ToText"}],
     "children": [
      {"name": "From", "components": [{"type": "Widget", "kinds": ["image"]}]},
      {"name": "To", "components": [{"type": "Widget", "kinds": ["image"]}]},
      {"name": "FromText", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]},
      {"name": "ToText", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]}]}
  ]
})";

// Runs a function as a system, after the systems added before it.
struct Hook : ecs::System {
  explicit Hook(std::function<void()> f) : fn(std::move(f)) {}
  void onUpdate(float) override { fn(); }
  std::function<void()> fn;
};

struct Reported {
  std::string event, key, value;
};

// Two exchangers 100 units apart, a boat that starts near the western one, and the window scene.
// Tests move the boat to choose whose offers are listed, then read the rows from `parent` and the
// reports from `reported`.
struct ExchangerWindow : ::testing::Test {
  MemoryStore store;
  ClockPinned clock;
  std::unique_ptr<MinesWorld> sea;
  SceneObject* parent = nullptr;
  ecs::Entity window, west, east;
  std::vector<Reported> reported;
  std::vector<std::string> seen;

  // The offers are written as currency paid, currency gained, amount paid, amount gained. The
  // component keeps only a pointer to the transform, which belongs to the scene object, so that
  // object must stay as long as the entity does.
  ecs::Entity addExchanger(glm::vec3 at, std::vector<ExchangeData> offers) {
    SceneObject& o = sea->graph().create("Exchanger");
    o.transform().setPosition(at);
    ecs::Entity e = sea->world().create();
    ExchangerComponent c;
    c.transform = &o.transform();
    c.exhangeList = std::move(offers);
    sea->world().add<ExchangerComponent>(e, c);
    sea->world().commit();
    return e;
  }

  void SetUp() override {
    app::registerContentTypes();
    sea = std::make_unique<MinesWorld>(store);
    west = addExchanger(glm::vec3(-50.0f, 0.0f, 0.0f), {{T::Caviar, T::Money, 1, 1000}, {T::Money, T::Caviar, 5000, 1}});
    east = addExchanger(glm::vec3(50.0f, 0.0f, 0.0f), {{T::HardCurrency, T::Money, 10, 20000}});
    // The boat is 10 units from the western exchanger and 90 from the eastern one, so west is the
    // nearest at the start.
    sea->addBoat(glm::vec3(-40.0f, 0.0f, 0.0f));
    static_cast<void>(sea->economy.runtime.scenes().loadSceneFromText("exchangers.json", kWindowScene));
    sea->world().commit();
    parent = sea->graph().find("Screen/Window/Entries");
    ASSERT_NE(parent, nullptr);
    // The scene has a single window, so the loop finds one entity; `window` stays null if the
    // scene did not make it, which the next line catches.
    for (ecs::Entity e : sea->world().filter().with<ExchangerInterfaceComponent>().build()) window = e;
    ASSERT_FALSE(window.isNull());
    Attribute::analyticsEvent = [this](std::string_view e, std::string_view k, std::string_view v) {
      reported.push_back({std::string(e), std::string(k), std::string(v)});
    };
  }
  void TearDown() override {
    // The hook captures this fixture and is shared by the whole program, so it must not stay set
    // for the next test.
    Attribute::analyticsEvent = nullptr;
    sea.reset();
  }
  // Looks the component up at each call, so no reference is kept while frames run.
  ExchangerInterfaceComponent& ui() { return sea->world().get<ExchangerInterfaceComponent>(window); }
  // Gives the rows in the order of the children, which the tests rely on to match the order of the
  // offers. The pointers are good only until the list is rebuilt, so call it again after a change
  // of exchanger.
  std::vector<ExchangerEntryComponent*> entries() {
    std::vector<ExchangerEntryComponent*> out;
    for (Transform* child : parent->transform().children())
      if (auto* c = sea->world().tryGet<ExchangerEntryComponent>(child->object().entity())) out.push_back(c);
    return out;
  }
  void frames(int n) { sea->economy.frames(n); }
};

TEST_F(ExchangerWindow, ListsTheNearestExchangersOffersAndRebuildsOnlyWhenItChanges) {
  frames(1);
  EXPECT_EQ(ui().exchangerProvider, west);
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[0]->fromCurrencyType, T::Caviar);
  EXPECT_EQ(entries()[1]->toValue, 1.0f);
  EXPECT_EQ(entries()[0]->iconFrom->sprite, currencyIcon(T::Caviar));
  EXPECT_EQ(entries()[0]->toText->text, "1000");
  EXPECT_EQ(ui().rebuilds, 1);
  // Moving about near the same exchanger keeps the list.
  sea->boatTransform->setPosition(glm::vec3(-20.0f, 0.0f, 5.0f));
  frames(5);
  EXPECT_EQ(ui().rebuilds, 1);
  // Now 20 units from east and 80 from west, so the nearest changes. The move before it, to x =
  // -20, was still about 30 from west against 70 from east and kept the list.
  sea->boatTransform->setPosition(glm::vec3(30.0f, 0.0f, 0.0f));
  frames(2);
  EXPECT_EQ(ui().exchangerProvider, east);
  EXPECT_EQ(ui().rebuilds, 2);
  ASSERT_EQ(entries().size(), 1u) << "the old rows are gone";
  EXPECT_EQ(entries()[0]->fromCurrencyType, T::HardCurrency);
}

TEST_F(ExchangerWindow, AnExchangeWithExactlyThePriceLeavesZeroAndIsReported) {
  sea->economy.give(T::Caviar, 1.0f);
  frames(2);
  ASSERT_EQ(entries().size(), 2u);
  // These references may be held over the coming frames because the boat stays by the same
  // exchanger and the rows are not rebuilt.
  ExchangerEntryComponent& caviarToMoney = *entries()[0];
  ExchangerEntryComponent& moneyToCaviar = *entries()[1];
  ASSERT_NE(caviarToMoney.exchange, nullptr);
  EXPECT_TRUE(caviarToMoney.exchange->interactable);
  EXPECT_FALSE(moneyToCaviar.exchange->interactable) << "5000 money are not there";
  caviarToMoney.exchange->onClick.invoke();
  // The press alone does not move the currencies; the exchange is carried out by a system during
  // this frame.
  frames(1);
  EXPECT_EQ(sea->economy.wallet().Get(T::Caviar), 0.0f);
  EXPECT_EQ(sea->economy.wallet().Get(T::Money), 1000.0f);
  EXPECT_FALSE(caviarToMoney.exchange->interactable) << "no caviar left";
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].event, "Exchange");
  EXPECT_EQ(reported[0].value, "Caviar 1 => Money 1000");
}

TEST_F(ExchangerWindow, PayingWithCrystalsIsAlsoReportedAsCrystalConsumption) {
  sea->economy.give(T::HardCurrency, 25.0f);
  // Moved before the first frame, so the first list built is already the eastern one with its
  // single offer.
  sea->boatTransform->setPosition(glm::vec3(45.0f, 0.0f, 0.0f));
  frames(2);
  ASSERT_EQ(entries().size(), 1u);
  entries()[0]->exchange->onClick.invoke();
  frames(1);
  EXPECT_EQ(sea->economy.wallet().Get(T::HardCurrency), 15.0f);
  // One exchange gives two reports in a fixed order: first the crystal consumption, whose value
  // names what was gained, then the exchange itself. The wallet goes from 25 to 15.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].event, "CrystallConsumption");
  EXPECT_EQ(reported[0].value, "Money 20000");
  EXPECT_EQ(reported[1].event, "Exchange");
}

TEST_F(ExchangerWindow, InTheGameTheEventsAreEventEntitiesForTheMainProvider) {
  // Without the fixture's own hook nothing reaches `reported`; the report has to be found in the
  // world as an entity.
  Attribute::analyticsEvent = nullptr;
  sea->world().addSystem<MineUpdateSystem>();  // the world with mines reports
  sea->economy.give(T::Caviar, 2.0f);
  frames(2);
  entries()[0]->exchange->onClick.invoke();
  ecs::World& w = sea->world();
  // The exchange makes the event's entity; a later system of the frame sees it.
  w.addSystem<Hook>([&] {
    // Added after the press but before the frame that carries it out, and after the scene's
    // systems, so it runs once the exchange has made its entity. It uses the local `w` by
    // reference, so frames that run it must stay inside this test.
    for (ecs::Entity e : w.filter().with<AnalyticsEventComponent>().build()) {
      const AnalyticsEventComponent& event = w.get<AnalyticsEventComponent>(e);
      seen.push_back(event.eventName + " " + (event.customData ? toText(event) : std::string()));
    }
  });
  frames(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("Exchange"), std::string::npos);
  EXPECT_NE(seen[0].find("Exchanger=Caviar 1 => Money 1000"), std::string::npos) << seen[0];
}

TEST_F(ExchangerWindow, APressTheWalletCannotPayBuysNothing) {
  frames(2);
  ExchangerEntryComponent& moneyToCaviar = *entries()[1];
  // Invoking the handler passes over the disabled button, so what stops the purchase is the
  // exchange's own look at the wallet: 5000 money asked, none held.
  moneyToCaviar.exchange->onClick.invoke();  // a stale press: the button was already off
  frames(1);
  EXPECT_EQ(sea->economy.wallet().Get(T::Money), 0.0f);
  EXPECT_EQ(sea->economy.wallet().Get(T::Caviar), 0.0f);
  EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace dh::game
