#pragma once
// A scripted run keeps nothing between runs, so each is an installation's first start: once the
// loading ends the consent dialog lies over every screen until its Accept button is pressed. The
// scripts that look at what lies under it press it first, at one frame after the loading.
#include <string>

namespace dh::render {

inline constexpr int kConsentAcceptedFrame = 76;

// The script line that presses Accept.
inline std::string acceptConsentLine() {
  return "at " + std::to_string(kConsentAcceptedFrame) + " click ConsentDialog/Panel/Accept\n";
}

}  // namespace dh::render
