// The --ads setting of `play` and `sim`: which ad service the game talks to. Given, it is saved in
// the device store; not given, the saved choice holds, else the command's default (`local` in the
// window, `none` headless, so that a plain headless run plays the game without ads).
#include <fmt/format.h>

#include <variant>

#include "app/commands.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"

namespace dh::app {

namespace {
constexpr const char* kAdsKey = "adService";

std::string& given() {
  static std::string choice;
  return choice;
}
}  // namespace

void addAdsOption(CLI::App& command) {
  command
      .add_option("--ads", given(),
                  "the ad service: none (rewarded ads fail, no interstitial) or local (a card of the game's "
                  "own); saved for the next runs")
      ->check([](const std::string& text) -> std::string {
        if (!ads::parseAdServiceKind(text))
          throw UsageError(fmt::format("--ads must be none or local, not \"{}\"", text));
        return {};
      });
}

ads::AdServiceKind chosenAdService(ads::AdServiceKind fallback) {
  if (const auto kind = ads::parseAdServiceKind(given())) {
    store().setString(kAdsKey, given());
    return *kind;
  }
  const std::optional<StoreValue> held = store().value(kAdsKey);
  if (!held) return fallback;
  const std::string* text = std::get_if<std::string>(&*held);
  if (text != nullptr)
    if (const auto kind = ads::parseAdServiceKind(*text)) return *kind;
  log::error("the saved ad service \"{}\" is neither none nor local; kept under \"{}.bad\", playing with {}",
             text != nullptr ? *text : std::string("(a number)"), kAdsKey, ads::adServiceKindName(fallback));
  store().setValue(std::string(kAdsKey) + ".bad", *held);
  store().deleteKey(kAdsKey);
  return fallback;
}

void startAdService(bool headless, bool scripted) {
  ads::LocalAdSettings settings;
  // Nobody is there to close an interstitial's card in a headless or scripted run.
  settings.closeInterstitialItself = headless || scripted;
  const ads::AdServiceKind kind = chosenAdService(headless ? ads::AdServiceKind::none : ads::AdServiceKind::local);
  ads::setAdService(ads::makeAdService(kind, settings));
}

void stopAdService() { ads::setAdService(nullptr); }

void forgetAdsOption() { given().clear(); }

}  // namespace dh::app
