// The playtest bot's ads errand: it plays the offers as a player who takes them would, through the
// screen only (clicks on the widgets it finds), when the game runs the local ad service.
#include "app/playtest_bot.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/widget.hpp"
#include "game/ads/ads_links.hpp"
#include "game/offers/ads_bonuses.hpp"
#include "game/offers/gift_chest.hpp"

namespace dh::app::playtest {

namespace {
// A player glances at the offers now and then, not every frame.
constexpr double adsLookInterval = 0.5;
// Seconds after a watched reward before the bot takes the next offer. A player who watches every
// card on offer (a chest each 2 minutes, a boost each 3) restarts the interstitial pause each time
// and never sees one; every 4 minutes leaves the pacer's pause after a reward (90 s at profile 1)
// room to run out before a sale.
constexpr double adsRewardGap = 240.0;

bool panelShows(SceneObject* object) {
  if (object == nullptr) return false;
  auto* part = object->part<WidgetPart>();
  const ui::CanvasGroup* group = part != nullptr && part->widget() != nullptr ? part->widget()->canvasGroup() : nullptr;
  return group != nullptr && group->alpha > 0.0f;
}
}  // namespace

void Bot::countAdEvents() {
  for (const auto& [name, data] : game::takeAdsEvents()) {
    const bool bonus = !data.empty() && data.front().first == "BonusType";
    if (name == "ShowRewarded" || name == "KeyUsed") adsRewardNext_ = now_ + adsRewardGap;
    if (name == "ShowRewarded" && bonus) {
      ++boosts_;
      add("boost", data.front().second.text);
    } else if (name == "ShowRewarded" || name == "KeyUsed") {
      ++chests_;
      add("chest", data.empty() ? std::string() : data.front().second.text);
    }
  }
}

bool Bot::ads() {
  ads::AdService& service = ads::adService();
  SceneGraph& graph = runtime_.graph();
  // The consent notice of a first start covers every screen: accepted, as a player does before
  // playing (and only then is the run's analytics written). The game's clock stands while it is
  // up, so it is looked at every frame rather than at the bot's pace.
  if (!consentSettled_) {
    SceneObject* notice = graph.find("ConsentCanvas/ConsentDialog");
    if (panelShows(notice)) {
      consentPressed_ = click("ConsentDialog/Panel/Accept") || consentPressed_;
      return true;
    }
    // Accepted now or at an earlier start: it never comes back.
    consentSettled_ = notice != nullptr;
    if (consentPressed_) {   // the notice is gone: accepted
      consentPressed_ = false;
      add("consent", "");
    }
  }
  // The rating prompt is put off: a bot has no opinion, and five stars would open a browser. It
  // comes with or without ads, and covers the buttons of the screen below it.
  if (now_ >= adsNext_ && panelShows(graph.find("Offers/Windows/Rate"))) {
    adsNext_ = now_ + adsLookInterval;
    return click("Rate/Panel/Later");
  }
  if (service.kind() != ads::AdServiceKind::local) return false;
  countAdEvents();
  if (const ads::AdCard* card = service.card()) {
    if (card->serial != adCardSerial_) {
      adCardSerial_ = card->serial;
      if (card->format == ads::AdFormat::interstitial) {
        ++interstitials_;
        add("interstitial", "");
      }
    }
    if (card->closable && now_ >= adsNext_) {
      click("Card/Close");
      adsNext_ = now_ + adsLookInterval;
    }
    return true;  // the card covers the screen: nothing else to do meanwhile
  }
  if (now_ < adsNext_) return false;
  adsNext_ = now_ + adsLookInterval;

  if (game::RewardedAdWindow* window = game::RewardedAdWindow::instance; window != nullptr && window->isOpen())
    // A window a stray tap opened (where a closed card's button was) is shut while the bot waits.
    return click(now_ < adsRewardNext_ ? "ChestWindow/Panel/Close" : "ChestWindow/Panel/Watch");
  if (now_ < adsRewardNext_) {
    // Not now: an open boost panel is closed, the chest let go by.
    if (panelShows(graph.find("Offers/Windows/Boosts"))) return click("Boosts/Panel/Close");
    return false;
  }

  game::AdsBonuses* bonuses = game::AdsBonuses::instance;
  if (SceneObject* panel = graph.find("Offers/Windows/Boosts"); panelShows(panel)) {
    if (SceneObject* rows = graph.find("Offers/Windows/Boosts/Panel/Rows"); rows != nullptr && bonuses != nullptr &&
                                                                     !bonuses->anyActive())
      for (Transform* row : rows->transform().children()) {
        auto* item = row->object().behaviour<game::UIAdsBonusItem>();
        if (item == nullptr || item->stat == nullptr || !item->stat->IsCanActivate()) continue;
        for (Transform* part : row->children())
          if (part->object().name() == "Activate" && clickWidgetOf(part->object())) return true;
      }
    return click("Boosts/Panel/Close");
  }

  if (SceneObject* chest = graph.find("Offers/Hud/Chest"))
    if (auto* ad = chest->behaviour<game::AppearingAd>(); ad != nullptr && ad->isShowRewardButton)
      return click("Chest");

  if (bonuses != nullptr && !bonuses->anyActive() && bonuses->AdIsReady())
    if (SceneObject* alarm = graph.find("Offers/Hud/BoostsButton/Alarm"); alarm != nullptr && game::isShown(alarm))
      return click("BoostsButton");
  return false;
}

}  // namespace dh::app::playtest
