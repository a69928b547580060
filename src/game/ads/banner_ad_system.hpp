#pragma once
// The banner's layout: interface elements sit at their designed place while the banner shows and
// drop by its height while it does not.
#include "ecs/filter.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"

namespace dh::game {

class BannerAdExpandViewSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  ecs::GlobalVariable<bool>* displayVariable = nullptr;  // "displayBanner"

 private:
  ecs::Filter banners_;
  ecs::Filter fresh_;
  ecs::Filter placed_;
};

}  // namespace dh::game
