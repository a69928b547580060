#pragma once
// The player's income as the offers size their rewards: per minute of play, by currency. The sea's
// income estimate answers once the scene has one (setOfferIncome); until then the offers measure it
// themselves from what the boat brought to the base, and what it holds now.
#include <array>
#include <functional>
#include <optional>

#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/system.hpp"
#include "game/state/currency.hpp"

namespace dh::game {

using OfferIncome = std::function<float(Currency::Type)>;
using OfferNeededFish = std::function<std::optional<Currency::Type>()>;

// Replaces the measured income (an empty function: back to it).
void setOfferIncome(OfferIncome income, OfferNeededFish neededFish = {});
[[nodiscard]] float offerIncome(Currency::Type type);
[[nodiscard]] std::optional<Currency::Type> offerNeededFish();

// What the offers measure: the amounts sold since start and the play time they took.
struct MeasuredIncome {
  std::array<double, Currency::typeCount> sold{};
  double seconds = 0.0;
  void reset() { *this = MeasuredIncome{}; }
};
[[nodiscard]] MeasuredIncome& measuredIncome();

// Books each sale before the sale empties the on-board wallet: listed before SellSystem.
class OfferIncomeSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::GlobalSignal* sell_ = nullptr;
};

}  // namespace dh::game
