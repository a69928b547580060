#pragma once
// The two timed gift offers; the A/B cohort picks one of them.
#include <string>

namespace dh::game {

struct AdsBalance {
  struct DefaultRewardedAd {
    std::string name;
    float firstAppearTime = 0.0f;  // seconds after start before the first appearance
    float activeTime = 0.0f;       // seconds the offer stays on screen
    float appearTime = 0.0f;       // seconds between appearances
  };

  struct AdsTemplates {
    DefaultRewardedAd gift;
    DefaultRewardedAd fastGift;
  };

  static inline const AdsTemplates Ads = {
      {"Gift", 40.0f, 15.0f, 105.0f},
      {"fastGift", 30.0f, 10.0f, 20.0f},
  };
};

}  // namespace dh::game
