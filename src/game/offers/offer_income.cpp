/*
 * Estimates income per minute for each currency from what was sold and what the boat holds, unless
 * a hook has been set to answer instead. OfferIncomeSystem adds play time and sales to the one
 * MeasuredIncome, and offerIncome() divides them when asked. The system must run before the
 * on-board wallet is emptied, or a sale books nothing.
 */
#include "game/offers/offer_income.hpp"

#include "ecs/globals.hpp"
#include "ecs/world.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

namespace {
struct Hooks {
  OfferIncome income;
  OfferNeededFish neededFish;
};
Hooks& hooks() {
  static Hooks h;
  return h;
}

float walletAmount(const CurrencyVariable& wallet, Currency::Type type) {
  const auto& dictionary = wallet.value();
  const CurrencyData* data = dictionary.find(type);
  return data != nullptr ? data->value : 0.0f;
}

bool walletsExist() { return Variables::instance != nullptr && Variables::instance->onBoatCurrency != nullptr; }
}  // namespace

void setOfferIncome(OfferIncome income, OfferNeededFish neededFish) {
  hooks().income = std::move(income);
  hooks().neededFish = std::move(neededFish);
}

MeasuredIncome& measuredIncome() {
  static MeasuredIncome m;
  return m;
}

float offerIncome(Currency::Type type) {
  // A set hook wins outright; the measured figures are not mixed in.
  if (hooks().income) return hooks().income(type);
  const MeasuredIncome& m = measuredIncome();
  const double minutes = m.seconds / 60.0;
  if (minutes <= 0.0) return 0.0f;
  // With 30 sold and 10 on board after 120 seconds, this gives 40 / 2 = 20 per minute.
  double amount = m.sold[static_cast<std::size_t>(type)];
  // The hold counts too: the first chest comes before the first sale.
  if (walletsExist()) amount += walletAmount(Currency::onBoatCurrencies(), type);
  return static_cast<float>(amount / minutes);
}

std::optional<Currency::Type> offerNeededFish() {
  if (hooks().neededFish) return hooks().neededFish();
  return std::nullopt;
}

void OfferIncomeSystem::onAwake() {
  sell_ = dynamic_cast<ecs::GlobalSignal*>(world().globals().findByName("sell"));
  measuredIncome().reset();
}

void OfferIncomeSystem::onUpdate(float deltaTime) {
  MeasuredIncome& m = measuredIncome();
  // Time counts on frames without a sale too, since it is the divisor.
  m.seconds += deltaTime;
  if (sell_ == nullptr || !sell_->isPublished() || !walletsExist()) return;
  for (Currency::Type type : allCurrencyTypes())
    m.sold[static_cast<std::size_t>(type)] += walletAmount(Currency::onBoatCurrencies(), type);
}

}  // namespace dh::game
