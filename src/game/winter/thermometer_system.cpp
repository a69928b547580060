/*
 * Turns the boat's cold into what the thermometer shows. Each frame onUpdate takes the accumulated
 * cold from the boat and the raw temperature from the first UpdateTemperatureRequest, smooths the
 * latter into softTemp, and writes texts, sliders and colours through the small setters, which
 * skip null widgets and equal values. Without a boat, a request or a thermometer it returns early
 * and the widgets keep what they last showed.
 */
#include "game/winter/thermometer_system.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string_view>

#include "ecs/world.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/float_extension.hpp"
#include "game/winter/winter_boat.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::game {

namespace {
void setText(ui::Text* text, std::string_view value) {
  if (text != nullptr && text->text != value) text->text.assign(value);
}
void setAlpha(ui::CanvasGroup* group, float alpha) {
  if (group != nullptr && group->alpha != alpha) group->alpha = alpha;
}
void setSliderValue(ui::Slider* slider, float value) {
  if (slider != nullptr && slider->value() != value) slider->setValue(value);
}
void setSliderMax(ui::Slider* slider, float max) {
  if (slider != nullptr && slider->maxValue() != max) slider->setRange(slider->minValue(), max);
}
}  // namespace

void ThermometerSystem::onAwake() {
  ecs::World& w = world();
  boats_ = winterBoatFilter(w);
  requests_ = w.filter().with<UpdateTemperatureRequest>().build();
  thermometers_ = w.filter().with<ThermometerComponent>().build();
}

void ThermometerSystem::onUpdate(float deltaTime) {
  if (boats_.empty() || requests_.empty() || thermometers_.empty()) return;
  ecs::World& w = world();
  UIThermometer* view = w.get<ThermometerComponent>(thermometers_.first()).thermometer;
  if (view == nullptr) return;
  const BoatComponent& boat = w.get<BoatComponent>(boats_.first());
  const float damage = boatCold(boat);
  // Hiding returns before softTemp is updated, so the smoothing pauses while the thermometer is
  // hidden and later goes on from the old reading.
  if (!boat.inWinterZone && damage <= 0.0f) {
    if (view->CG != nullptr && view->CG->alpha > 0.0f) view->CG->alpha = 0.0f;
    return;
  }
  setAlpha(view->CG, 1.0f);

  const float t = w.get<UpdateTemperatureRequest>(requests_.first()).temperature;
  // The power makes the smoothing independent of the frame rate: from 0 towards -20, one step of 1
  // s gives -15, and two steps of 0.5 s give -10 and then -15.
  const float k = std::pow(0.25f, deltaTime);
  softTemp = k * softTemp + (1.0f - k) * t;

  const ColdParameters cold = coldParameters();
  const float f = cold.valid() ? damage / cold.capacity : 0.0f;
  float cap = 0.0f;
  float start = 0.0f;
  bool isMax = false;
  // Fills start with the fraction of the capacity where the stage begins and cap with the stage's
  // width. With capacity 200, f 0.4, start 0.25 and cap 0.25, the text gets 30 and 50 and the
  // slider stands at 0.15 of 0.25.
  const int stage = Balance::GetFrozenLvl(f, cap, start, isMax);
  if (isMax) {
    setText(view->coldDamage, "MAX");
    setSliderMax(view->coldSlider, cap);
    setSliderValue(view->coldSlider, cap);
  } else {
    char buffer[96];
    const std::string within = FloatExtension::Format(damage - start * cold.capacity);
    const std::string band = FloatExtension::Format(cap * cold.capacity);
    const auto end = fmt::format_to_n(buffer, sizeof buffer, "{} / {}", within, band).out;
    setText(view->coldDamage, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    setSliderMax(view->coldSlider, cap);
    setSliderValue(view->coldSlider, f - start);
  }
  char buffer[32];
  auto end = fmt::format_to_n(buffer, sizeof buffer, "{}", stage).out;
  setText(view->coldLevel, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  // Truncation goes towards zero and the integer cast drops the sign of a zero, so -0.6 reads 0
  // and not -0.
  end = fmt::format_to_n(buffer, sizeof buffer, "{}°C", static_cast<long long>(std::trunc(softTemp))).out;
  setText(view->temperature, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));

  if (ui::Slider* gauge = view->tempSlider) {
    if (!gaugeRangeSet_ && gauge->maxValue() != 1.0f) {
      gauge->setRange(0.0f, 1.0f);
      if (view->thermometerImage != nullptr) view->thermometerImage->color = glm::vec4(1.0f, 0.92f, 0.016f, 1.0f);
      gaugeRangeSet_ = true;
    }
    // The test keeps a negative base out of the fractional power, which would give NaN. The gauge
    // is full from 0 degrees up, about 0.45 at -125 and empty from -250 down.
    const float e = softTemp <= 0.0f ? std::pow(softTemp / -250.0f, 0.85f) : 0.0f;
    setSliderValue(gauge, 1.0f - std::clamp(e, 0.0f, 1.0f));
  }

  if (ui::Image* image = view->thermometerImage) {
    const float g = coldIndex(softTemp, cold.heatResistance, cold.regen, cold.capacity);
    // The image's present colour is the fallback, so it stays where the ramp gives none.
    const glm::vec4 next = rampColor(view->colorTemperature, g, image->color);
    if (next != image->color) image->color = next;
  }
}

}  // namespace dh::game
