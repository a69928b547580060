#pragma once
// A picture named by its sprite, optionally filled only in part (bars, gauges, radial timers).
#include <algorithm>
#include <string>

#include "engine/ui/graphic.hpp"

namespace dh::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;  // empty: a plain rectangle of `color`
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool fillOrigin = false;    // false: fill from left/bottom/top-of-circle; true: from the other side
  bool fillClockwise = true;  // radial fills
  // Radial fills: 0 fills a pie; above 0 only the band from this fraction of the radius out to the
  // edge, in the image's colour (a ring gauge over a ring picture).
  float fillBand = 0.0f;

  [[nodiscard]] float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace dh::ui
