#pragma once
// What the play loop asks of the ads: an interstitial after a sale or an upgrade, and the pause
// restarted after a rewarded reward. Nothing happens while the scene has no interstitial pacer.
namespace dh::game {

// The sale's request (InterstitialSystem::ShowInterstitial); true when an interstitial was asked for.
bool requestInterstitial();
// An upgrade's request: the same, when the upgrade experiment is on.
bool requestInterstitialOnUpgrade();
// Restarts the pause before the next interstitial: the pause after a reward, or after an interstitial.
void resetInterstitialPause(bool isReward);

}  // namespace dh::game
