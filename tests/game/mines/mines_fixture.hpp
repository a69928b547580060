#pragma once
// A small sea for the mines and exchangers: the economy world of the markets' tests (wallet,
// attributes, a memory store kept across restarts), a boat, and mines, exchangers and their windows
// made directly as entities.
#include <memory>
#include <string>

#include "../economy/economy_fixture.hpp"
#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/transform.hpp"
#include "game/boat/boat_component.hpp"
#include "game/mines/mine_components.hpp"
#include "game/mines/mine_update_system.hpp"
#include "game/state/markers.hpp"

namespace dh::game::testing {

// 2026-06-01 12:00 UTC.
inline DateTime noonUtc() {
  return DateTime::fromUnixSeconds(1780315200.0, DateTimeKind::utc);
}

struct ClockPinned {
  explicit ClockPinned(DateTime at = noonUtc()) {
    Clock::device().setZoneOffsetSeconds(0);
    Clock::device().setUtcNow(at);
  }
  ~ClockPinned() { Clock::device().useSystemTime(); }
};

struct MinesWorld {
  explicit MinesWorld(MemoryStore& kept) : economy(kept) {}

  ecs::World& world() { return economy.runtime.world(); }
  SceneGraph& graph() { return economy.runtime.graph(); }

  ecs::Entity addBoat(glm::vec3 at) {
    SceneObject& o = graph().create("Boat");
    o.transform().setPosition(at);
    ecs::Entity e = world().create();
    BoatComponent boat;
    boat.transform = &o.transform();
    world().add<BoatComponent>(e, boat);
    world().add<InitializedMarker>(e);
    world().add<ActiveMarker>(e);
    world().commit();
    boatTransform = &o.transform();
    return e;
  }

  // A mine with its attributes made (as the update system does when the world starts).
  ecs::Entity addMine(const std::string& name, glm::vec3 at, Currency::Type type = Currency::Type::Money,
                      bool inHours = false) {
    SceneObject& o = graph().create(name);
    o.transform().setPosition(at);
    ecs::Entity e = world().create();
    MineComponent mine;
    mine.transform = &o.transform();
    mine.mineName = name;
    mine.mineCurrencyType = type;
    mine.inHours = inHours;
    MineComponent& m = world().add<MineComponent>(e, std::move(mine));
    MineUpdateSystem::createAttributes(m);
    world().commit();
    return e;
  }
  MineComponent& mine(ecs::Entity e) { return world().get<MineComponent>(e); }

  EconomyWorld economy;
  Transform* boatTransform = nullptr;
};

}  // namespace dh::game::testing
