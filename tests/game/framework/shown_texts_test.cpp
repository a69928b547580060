// Every text the game asks the translator for while a player walks its screens has a row: the HUD,
// the shop's pages, the markets, the medal sets and the bank, in each of the five languages.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "ecs/global_event.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/framework/translator.hpp"
#include "game/game_run.hpp"

namespace dh::game {
namespace {

bool hasLetters(std::string_view text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

TEST(ShownTexts, EveryTextTheScreensTranslateHasARowInEveryLanguage) {
  std::set<std::string> missing;
  Translator::onMissing = [&missing](std::string_view text) {
    if (hasLetters(text)) missing.emplace(text);
  };
  MemoryStore store;
  auto runtime = test::startGame(store, [](Runtime& r) { return r.graph().find("ShopScreen") != nullptr; });
  ASSERT_NE(runtime->graph().find("ShopScreen"), nullptr);
  ecs::World& world = runtime->world();
  auto& openShop = requiredGlobal<ecs::GlobalSignal>(world, "openShop");
  auto& openPage = requiredGlobal<ecs::GlobalEvent<std::string>>(world, "openShopPage");
  auto& openMedals = requiredGlobal<ecs::GlobalSignal>(world, "openMedals");
  auto& openBank = requiredGlobal<ecs::GlobalSignal>(world, "openBank");
  for (int language = 0; language < kLanguageCount; ++language) {
    Translator::ChangeLanguage(language);
    test::stepFrames(*runtime, 2);
    openShop.publish();
    test::stepFrames(*runtime, 1);
    for (const char* page : {"stats", "boatParts", "greenMarket", "iceMarket", "boosters", "evolution", "boatStats"}) {
      openPage.publish(page);
      test::stepFrames(*runtime, 2);
    }
    openMedals.publish();
    test::stepFrames(*runtime, 2);
    openBank.publish();
    test::stepFrames(*runtime, 2);
    test::steerFrames(*runtime, {0.0f, 1.0f}, 120);  // out to sea: the HUD's texts while sailing
  }
  test::stopGame(runtime);
  Translator::onMissing = nullptr;
  for (const std::string& text : missing) ADD_FAILURE() << "\"" << text << "\" has no row";
}

}  // namespace
}  // namespace dh::game
