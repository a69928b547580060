#pragma once
// The exchanger window: the offers of the exchanger nearest to the boat, one entry each, rebuilt
// only when the nearest exchanger changes; a press pays and receives at once.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::game {

struct ExchangeData;

class SetupExchangerInterfaceSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter windows_;
  ecs::Filter exchangers_;
  ecs::Filter entered_;
  ecs::Filter boats_;
};

class ExchangeSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // Pays and receives one offer from the main wallet and reports it. The caller checks that the
  // wallet can pay.
  static void Exchange(const ExchangeData& offer);

 private:
  ecs::Filter clicked_;
  ecs::Filter entries_;
};

}  // namespace dh::game
