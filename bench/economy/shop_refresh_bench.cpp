// The shop's redraw after a purchase: every market row of the four market pages, the new-boat panel
// and every stat entry of the stat page, on the game's own shop scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/economy/attributes.hpp"
#include "game/economy/shop.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace {

using namespace dh;

// The fixture loads the real shop scene over an in-memory store with a full wallet, then gathers
// the row behaviours that the timed loop redraws. Variables are set up before the scene loads, and
// one step runs before the rows are looked up. The rows are plain pointers into the scene, so they
// hold only while the runtime lives; the destructor ends tweens first, then the runtime, and
// removes the store last.
struct ShopBench {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  game::Variables variables;
  std::vector<game::UIShopItem*> rows;
  game::ShopSystem* shop = nullptr;

  ShopBench() {
    setStore(&store);
    app::registerContentTypes();
    RuntimeOptions options;
    options.contentDirectory = DEEPHAUL_SOURCE_DIR "/content";
    runtime = std::make_unique<Runtime>(options);
    game::CurrencyDictionary wallet;
    for (game::Currency::Type t : game::allCurrencyTypes())
      wallet.set(t, game::CurrencyData{std::string(game::currencyTypeName(t)), "", 1e6f});
    variables = game::Variables::createIn(runtime->world().globals(), wallet, wallet);
    variables.AddMissing();
    game::Variables::instance = nullptr;
    variables.Start();
    runtime->scenes().loadScene("shop");
    shop = &runtime->world().addSystem<game::ShopSystem>();
    runtime->step();
    for (const char* page : {"BoatParts", "GreenMarket", "IceMarket", "Boosters"}) {
      SceneObject* content =
          runtime->graph().find(std::string("ShopScreen/ShopWindow/Pages/") + page + "/View/Content");
      // Children without a UIShopItem are passed over, so the list holds rows only, in page order
      // and then child order.
      for (std::size_t i = 0; i < content->transform().childCount(); ++i)
        if (auto* row = content->transform().child(i)->object().behaviour<game::UIShopItem>())
          rows.push_back(row);
    }
  }
  ~ShopBench() {
    tween::tweens().killAll();
    runtime.reset();
    game::Variables::instance = nullptr;
    setStore(nullptr);
  }
};

void BM_ShopRefresh(benchmark::State& state) {
  ShopBench b;
  // The scene must give exactly 22 rows over the four pages, or the time would be that of a
  // different amount of work. The Attributes instance is tested here because it is dereferenced
  // just below.
  if (b.rows.size() != 22 || b.shop == nullptr || game::Attributes::instance == nullptr) {
    state.SkipWithError("the shop scene lacks its rows");
    return;
  }
  game::UIBoatUpgrade* evolution = game::Attributes::instance->boatEvoUI;
  // The loop turns this level through 1 to 9: 5 becomes 6, and 9 becomes 9 % 9 + 1 = 1. It thus
  // changes on every pass and never runs past 9, however many passes there are.
  game::Attribute& turbo = game::Attributes::instance->get(game::AttributeId::turboEngine);
  for (auto _ : state) {
    // A purchase: the level moves, then every row and entry redraws.
    turbo.setCurrentLevel(turbo.CurrentLevel() % 9 + 1);
    // The value is recomputed from the new level before the redraws, so they follow the change as
    // they do after a purchase.
    turbo.RefreshValue();
    for (game::UIShopItem* row : b.rows) row->FullRefresh();
    if (evolution != nullptr) evolution->FullRefresh();
    b.shop->RefreshShop();
  }
  state.counters["rows"] = static_cast<double>(b.rows.size());
}
BENCHMARK(BM_ShopRefresh)->Name("economy/shop_refresh")->Unit(benchmark::kMicrosecond);

}  // namespace
