#pragma once
// Markers (components without data) that several subsystems read. A subsystem's private markers
// live next to its systems; these are the ones the boat, the rods, the fish and the screens share.

namespace dh::game {

struct InitializedMarker {};  // the entity's start-up step has run (boat, bars, rods, fish)
struct ActiveMarker {};       // the boat is alive and steered; removed while it is destroyed
struct CloseMarker {};        // a fish near the boat: it moves and can be caught
struct CatchingMarker {};     // a fish within the fishing radius, being worn down
struct StopCatchingMarker {}; // a fish that left the radius or was let go this frame
struct PatrolMarker {};       // a fish patrolling its home square
struct TargetMarker {};       // a fish a rod is cast at
struct RefreshMarker {};      // a fish whose value must be rebuilt from its base cost
struct EnemyMarker {};        // an attacking fish (the autopilot never targets it)

}  // namespace dh::game
