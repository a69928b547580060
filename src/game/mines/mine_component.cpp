#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/culture.hpp"
#include "engine/core/date_time.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/image.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/mines/mine_components.hpp"
#include "game/state/player_prefs_extension.hpp"

namespace dh::game {

// The store is read once and checked: a damaged amount (not a number, below 0, above what the mine
// holds) would empty or overfill the mine at its next crediting, so it is mended and the original
// kept under its key + ".bad".
const std::string& MineComponent::valueKey() {
  if (valueKey_.empty()) valueKey_ = mineName + "currentValue";
  return valueKey_;
}

const std::string& MineComponent::lastKey() {
  if (lastKey_.empty()) lastKey_ = mineName + "last";
  return lastKey_;
}

void MineComponent::load() {
  isInited_ = true;
  const std::string& vKey = valueKey();
  currentValue_ = 0.0f;
  if (const std::optional<StoreValue> held = store().value(vKey)) {
    float v = 0.0f;
    if (const float* f = std::get_if<float>(&*held)) {
      v = *f;
    } else if (const std::int32_t* n = std::get_if<std::int32_t>(&*held)) {
      v = static_cast<float>(*n);
    } else {
      saved::keepAside(vKey, *held, "a mine's store is a number; using 0", mineName);
      store().setFloat(vKey, 0.0f);
    }
    const float cap = capacity ? std::max(capacity->value, 0.0f) : INFINITY;
    const std::string why = saved::checkRange(v, 0.0f, cap, 0.0f);
    if (!why.empty()) {
      saved::keepAside(vKey, *held, why, mineName);
      store().setFloat(vKey, v);
    }
    currentValue_ = v;
  }
  last_ = PlayerPrefsExtensions::GetDouble(lastKey());
  // Seconds from the year 1; a time past the year 9999 no clock reaches would stop the mine for good.
  constexpr double latest = static_cast<double>(DateTime::maxTicks / DateTime::ticksPerSecond);
  if (last_ < 0.0 || last_ > latest) {
    saved::keepHeldAside(lastKey(), "a mine's last crediting outside the years 1 to 9999; starting afresh",
                         mineName);
    last_ = 0.0;
    PlayerPrefsExtensions::SetDouble(lastKey(), 0.0);
  }
}

float MineComponent::currentValue() {
  if (!isInited_) load();
  return currentValue_;
}

void MineComponent::setCurrentValue(float value) {
  if (!isInited_) load();
  currentValue_ = value;
  store().setFloat(valueKey(), value);
}

double MineComponent::last() {
  if (!isInited_) load();
  return last_;
}

void MineComponent::setLast(double seconds) {
  setLast(seconds, Culture::current());
}

void MineComponent::setLast(double seconds, const Culture& culture) {
  if (!isInited_) load();
  last_ = seconds;
  PlayerPrefsExtensions::SetDouble(lastKey(), seconds, culture);
}

void MineProvider::start() {
  MineComponent& mine = live();
  if (mine.mineImageFill != nullptr && mine.capacity == nullptr) {
    makeFillBar(mine.mineImageFill);
    mine.mineImageFill->setFillAmount(0.0f);
  }
  if (icon != nullptr) {
    icon->shape = VisualShape::sprite;
    icon->sprite = currencyIcon(mine.mineCurrencyType);
  }
}

}  // namespace dh::game
