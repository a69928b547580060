#pragma once
// A scene behaviour that rebuilds the whole navigation mesh of its surface when bound to a button
// or an event of the scene; no system calls it (the gates rebuild only their tiles).
#include "engine/scene/behaviour.hpp"

namespace dh {
class SceneObject;
}

namespace dh::game {

class RebakeNavMesh : public BehaviourOf<RebakeNavMesh> {
 public:
  SceneObject* surface = nullptr;  // the object with the NavSurface; the behaviour's own when empty

  void Bake();
};

}  // namespace dh::game
