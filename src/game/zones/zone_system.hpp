#pragma once
// Level zones: circles the boat cannot leave below the zone's level. The barrier (the zone's first
// child) shows while the zone is locked; a locked boat inside the circle is stopped as soon as its
// bow points out of it, and can turn back in. A boat outside the circle is free. Each zone's sign
// says the level it asks for, in the player's language.
#include <cstddef>
#include <string>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

class ZoneSystem : public ecs::System {
 public:
  ZoneSystem() = default;
  ZoneSystem(const ZoneSystem&) = delete;
  ZoneSystem& operator=(const ZoneSystem&) = delete;
  ~ZoneSystem() override;
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  IntVariable* boatCurrentLevel = nullptr;
  ecs::Filter zones_;
  ecs::Filter boats_;
  std::size_t languageSubscription_ = 0;
  void writeSigns();
};

// The text laid out round a zone's circle: five times " required level N", translated.
[[nodiscard]] std::string circleSignText(int requiredLevel);

}  // namespace dh::game
