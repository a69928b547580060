#pragma once
// The floating experience label over a caught fish. The catching makes one event entity per fish
// it books; the label system takes a free label from its pool (or copies a new one), sets it going
// over the fish and gives it back when its second of animation is over. Labels are never destroyed.
// A label pops, then rises away from the boat (so it never sits on the hull) and fades out; the
// money the fish brought shows over its experience, in gold.
#include <memory>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "engine/scene/provider.hpp"
#include "game/fish/fish_component.hpp"

namespace dh {
class Transform;
namespace ui {
class Image;
struct Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

// One label wanted for this fish, for the frame it is made in.
struct ExpEffectEventComponent {
  FishComponent fishData;
};

struct ExpEffectComponent {
  Transform* transform = nullptr;  // the label's root; its first child is the moving part
  ui::Image* image = nullptr;      // background, coloured by the kind of catch
  glm::vec3 posToFollow{0.0f};
  ui::Text* expCount = nullptr;
  ui::Text* coinCount = nullptr;  // "+N" money over the experience; made under the moving part
  glm::vec3 drift{0.0f};  // where the label has risen to from the fish, away from the boat (world units)
  glm::vec3 away{0.0f};   // the unit direction from the boat to the fish on the sea, set when it starts
};

struct FinishedMarker {};  // the label's animation has ended

class FishCatchedEffectProvider : public Provider<ExpEffectComponent> {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<FishCatchedEffectProvider>(*this);
  }
};

class FishExpEffectPosSetSysytem : public ecs::System {
 public:
  ecs::Filter activeExpEffects;
  ecs::Filter freeExpEffects;
  ecs::Filter finishedExpEffects;
  ecs::Filter eventsFilter;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  [[nodiscard]] ecs::Entity takeFreeLabel();
  void activate(ecs::Entity label, const FishComponent& fish);
  ecs::Filter fishCanvas_;
  ecs::Filter boats_;
};

// The experience a caught fish adds, as the catching adds it: exp x the boat's experience factor x
// the balance test's factor, to the nearest integer with halves to the even neighbour.
[[nodiscard]] float gainedExp(const FishComponent& fish);

void registerCatchEffectTypes(SceneTypes& types);

}  // namespace dh::game
