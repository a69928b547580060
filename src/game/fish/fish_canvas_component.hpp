#pragma once
// The canvas under which the fish's screen widgets (health bars, experience effects) are created.
#include "engine/scene/field_reader.hpp"
#include "engine/scene/provider.hpp"

namespace dh::game {

struct FishCanvasComponent {
  Transform* transform = nullptr;  // validation: the provider's own transform when empty
  Template expEffectPrefab;        // the experience effect shown on a catch
  Template healthBarPrefab;        // the bar shown while a fish is being caught
};

class FishCanvasProvider : public Provider<FishCanvasComponent> {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<FishCanvasProvider>(*this);
  }
};

}  // namespace dh::game
