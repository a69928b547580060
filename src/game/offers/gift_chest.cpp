/*
 * Shows a gift chest from time to time and pays out what it holds. AppearingAd switches between a
 * hidden and a shown phase, each with its own countdown; on showing it draws a reward, and a tap
 * hides the chest and hands the reward to RewardedAdWindow. There the player takes it by watching
 * an ad or by spending a key. Both ways pay from currentReward and then set its value to 0, which
 * marks it as taken.
 */
#include "game/offers/gift_chest.hpp"

#include "ecs/world.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/ads_components.hpp"
#include "game/ads/ads_links.hpp"
#include "game/ads/ads_requests.hpp"
#include "game/analytics/ab_tests.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/shown.hpp"
#include "game/offers/offer_income.hpp"
#include "game/offers/offers_wallet.hpp"

namespace dh::game {

namespace {
AdsEventData resourceType(const Cost& cost) {
  return {{"ResourceType", std::string(currencyTypeName(cost.type))}};
}
}  // namespace

// --- the chest

void AppearingAd::awake() {
  // Set by hand because start() and update() read the flag and the balance before any reward is
  // drawn.
  isShowRewardButton = false;
  templ = AdsBalance::Ads.gift;
}

void AppearingAd::start() {
  if (text != nullptr && !name.empty()) text->text = name;
  Display(false);
  // Must follow Display(false), which sets appearTime to the usual wait; the first chest has a
  // wait of its own.
  appearTime = templ.firstAppearTime;
  if (button != nullptr)
    button->onClick.addListener([this] {
      // A click that arrives while the chest is hidden must not open a window.
      if (!isShowRewardButton) return;
      const Cost reward = rewardCost;
      Display(false);
      // The window set in the scene comes first, the shared one second; with neither, the tap just
      // hides the chest.
      if (RewardedAdWindow* window = adWindow != nullptr ? adWindow : RewardedAdWindow::instance)
        window->OpenWindow(reward);
    });
}

void AppearingAd::update() {
  const float dt = time().deltaTime;
  if (isShowRewardButton) {
    activeTime -= dt;
    if (slider != nullptr && AdsBalance::Ads.gift.activeTime > 0.0f)
      slider->setValue(activeTime / AdsBalance::Ads.gift.activeTime);
    // Hiding also loads the wait for the next chest, so the two phases follow each other without
    // further set-up.
    if (activeTime <= 0.0f) Display(false);
  } else {
    appearTime -= dt;
    if (appearTime <= 0.0f) Display(true);
  }
}

void AppearingAd::Display(bool show) {
  isShowRewardButton = show;
  // Read again at every switch, so a change in the experiment's answer takes effect with the next
  // phase.
  templ = ABTestingSystem::GetRewardedCooldownExperementalCohort() ? AdsBalance::Ads.fastGift : AdsBalance::Ads.gift;
  activeTime = templ.activeTime;
  appearTime = templ.appearTime;
  if (show) {
    ecs::World* world = graph().world();
    ChestRewardInputs in;
    in.playTime = world != nullptr ? adsPlayTime(*world) : 0.0;
    // Only an answer of exactly 2 doubles the reward; any other value counts as 1.
    in.k = ABTestingSystem::GetRewardValueKoef() == 2.0f ? 2 : 1;
    in.income = [](Currency::Type t) { return offerIncome(t); };
    in.neededFish = [] { return offerNeededFish(); };
    const ChestReward reward = drawChestReward(Random::shared(), in);
    // A chest with nothing in it is not worth a tap: it waits for the next turn.
    if (!(reward.cost.value > 0.0f)) {
      // Both timers were reloaded above, so clearing the flag is enough: update() counts a full
      // appearTime before it draws again.
      isShowRewardButton = false;
      show = false;
    } else {
      currentAdType = reward.type;
      rewardCost = reward.cost;
      draw();
      if (world != nullptr) reportAdsEvent(*world, "ChestAppear", resourceType(rewardCost));
    }
  }
  // Uses the local show, which an empty draw has turned to false by now.
  if (canvasGroup != nullptr) ui::CanvasGroupExtension::SetActive(*canvasGroup, show);
}

void AppearingAd::draw() {
  if (text != nullptr) text->text = FloatExtension::Format(rewardCost.value);
  // One picture per kind, so exactly the drawn kind's shows and the other two hide.
  setShown(imageMoney, currentAdType == AdType::money);
  setShown(imageCaviar, currentAdType == AdType::caviar);
  setShown(imageSpecialFish, currentAdType == AdType::specialFish);
  if (iconCurrency != nullptr) iconCurrency->sprite = currencyIcon(rewardCost.type);
}

// --- the chest's window

RewardedAdWindow::RewardedAdWindow(const RewardedAdWindow& o)
    : BehaviourOf<RewardedAdWindow>(o),
      windowName(o.windowName),
      openWindow(o.openWindow),
      rewardText(o.rewardText),
      icon(o.icon),
      panelDisableKey(o.panelDisableKey),
      iconKey(o.iconKey),
      keyButton(o.keyButton),
      closeButton(o.closeButton),
      adButton(o.adButton),
      canvasGroup(o.canvasGroup) {}

RewardedAdWindow::~RewardedAdWindow() {
  // Keeps AppearingAd from reaching a destroyed window through the shared pointer.
  if (instance == this) instance = nullptr;
}

void RewardedAdWindow::awake() {
  if (instance == nullptr) instance = this;
}

void RewardedAdWindow::start() {
  if (keyButton != nullptr) keyButton->onClick.addListener([this] { GetKeyReward(); });
  if (closeButton != nullptr) closeButton->onClick.addListener([this] { close(); });
}

void RewardedAdWindow::update() {
  // The ad button's entity is made when its object comes to life; bind once it is there.
  if (!bound_ && adButton != nullptr && graph().world() != nullptr) {
    ecs::World& w = *graph().world();
    if (auto* c = w.tryGet<AdvertisingButtonComponent>(adButton->entity())) {
      c->OnSuccess.push_back([this] { GetReward(); });
      // Marks the callback as added; without it each frame would add one more, and a single ad
      // would call GetReward() many times.
      bound_ = true;
    }
  }
  // The number of keys can change while the window is open, so the cover is checked every frame.
  if (isOpen()) coverKey();
}

bool RewardedAdWindow::isOpen() const { return canvasGroup != nullptr && canvasGroup->alpha > 0.0f; }

void RewardedAdWindow::coverKey() {
  // The cover shows when less than one whole key of the reward's kind is held.
  const bool cover = heldAmount(GetKeyType(currentReward.type)) < 1.0f;
  if (cover == keyCovered_) return;
  setShown(panelDisableKey, cover);
  keyCovered_ = cover;
}

void RewardedAdWindow::OpenWindow(const Cost& reward) {
  if (rewardText != nullptr) rewardText->text = FloatExtension::Format(reward.value);
  if (openWindow != nullptr) openWindow->nextFrame(windowName);
  if (icon != nullptr) icon->sprite = currencyIcon(reward.type);
  if (iconKey != nullptr) iconKey->sprite = currencyIcon(GetKeyType(reward.type));
  // Has to be set before coverKey(), which picks the key to count from currentReward.
  currentReward = reward;
  keyCovered_ = isShown(panelDisableKey);  // what shows, read afresh at every opening
  coverKey();
  if (ecs::World* w = graph().world()) reportAdsEvent(*w, "ChestOpen", resourceType(reward));
}

void RewardedAdWindow::GetReward() {
  // The negated test also turns away NaN.
  if (!(currentReward.value > 0.0f)) return;  // taken already
  resetInterstitialPause(true);
  addToMainWallet(currentReward);
  if (ecs::World* w = graph().world()) reportAdsEvent(*w, "ShowRewarded", resourceType(currentReward));
  // Cleared once paid, so neither a second ad success nor the key button can pay the same reward
  // again.
  currentReward.value = 0.0f;
  close();
}

void RewardedAdWindow::GetKeyReward() {
  if (!(currentReward.value > 0.0f)) return;
  const Currency::Type key = GetKeyType(currentReward.type);
  // A press without a key changes nothing, and the reward stays for the ad.
  if (heldAmount(key) < 1.0f) return;  // the cover says so
  addToMainWallet(currentReward);
  // A key is spent by adding -1 of its currency, the same way the reward is paid in.
  addToMainWallet({key, -1.0f});
  if (ecs::World* w = graph().world()) reportAdsEvent(*w, "KeyUsed", resourceType(currentReward));
  currentReward.value = 0.0f;
  close();
}

// Leaves currentReward alone: a reward not yet taken can still be paid by an ad that succeeds
// after the window was closed.
void RewardedAdWindow::close() {
  // isOpen() reads the canvas group's alpha, so it is asked before the group is switched off
  // below.
  if (openWindow != nullptr && isOpen()) openWindow->nextFrame(std::string());
  if (canvasGroup != nullptr) ui::CanvasGroupExtension::SetActive(*canvasGroup, false);
}

}  // namespace dh::game
