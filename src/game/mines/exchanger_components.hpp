#pragma once
// Exchangers: structures that trade fixed amounts of one currency for fixed amounts of another.
// The exchanger window lists the offers of the exchanger nearest to the boat.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/field_reader.hpp"
#include "engine/scene/provider.hpp"
#include "game/state/currency.hpp"

namespace dh {
class Transform;
class Visual;
namespace ui {
struct Button;
class Image;
struct Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

class ExchangerProvider;

// One offer: pay fromValue of one currency, receive toValue of another.
struct ExchangeData {
  Currency::Type fromCurrencyType = Currency::Type::Money;
  Currency::Type toCurrencyType = Currency::Type::Money;
  float fromValue = 0.0f;
  float toValue = 0.0f;
};

struct ExchangerComponent {
  ExchangerProvider* provider = nullptr;  // filled when the scene is validated
  Transform* transform = nullptr;         // the provider's own when empty
  std::vector<ExchangeData> exhangeList;  // in the window's order; at least one
};

class ExchangerProvider : public Provider<ExchangerComponent> {
 public:
  Visual* fromImage = nullptr;  // the paid and the received currency's pictures on the structure
  Visual* toImage = nullptr;
  std::string iconIfManyCurrencies = "currency_many";  // when the offers pay or give several currencies

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<ExchangerProvider>(*this);
  }
  void awake() override;
  // The pictures the structure shows for its offers: the first offer's currencies, or the
  // many-currencies picture on a side where the offers differ.
  [[nodiscard]] static std::pair<std::string, std::string> iconsFor(const std::vector<ExchangeData>& offers,
                                                                    const std::string& many);
};

// The exchanger window.
struct ExchangerInterfaceComponent {
  Transform* entriesParent = nullptr;  // the entries are made under it
  Template entry;                      // one offer's row
  float rowStep = 106.0f;              // rows stack down from the top by this much, canvas units
  ecs::Entity exchangerProvider;       // the exchanger shown
  ecs::Entity shownExchanger;          // the exchanger whose offers are listed now
  std::int32_t rebuilds = 0;           // how often the list was made (the window's own record)
};

// One listed offer.
struct ExchangerEntryComponent {
  ui::Image* iconFrom = nullptr;
  ui::Image* iconTo = nullptr;
  ui::Text* fromText = nullptr;
  ui::Text* toText = nullptr;
  ui::Button* exchange = nullptr;
  Currency::Type fromCurrencyType = Currency::Type::Money;
  Currency::Type toCurrencyType = Currency::Type::Money;
  float fromValue = 0.0f;
  float toValue = 0.0f;
};

}  // namespace dh::game
