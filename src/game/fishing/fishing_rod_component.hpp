#pragma once
// One rod on the boat: its fishing line and the hook at the line's end, cast towards the fish the
// catching gives it and reeled back in when it lets go.
#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "engine/scene/field_reader.hpp"
#include "engine/scene/provider.hpp"
#include "engine/tween/animation_curve.hpp"

namespace dh {
class LineRenderer;
class SceneObject;
class Transform;
}  // namespace dh

namespace dh::game {

struct FishingRodComponent {
  float fTime = 0.0f;  // progress along the reel-in curve
  static constexpr float DistanceEpsilon = 3.0f;  // a reeling line this short is home
  SceneObject* _goEndOfHand = nullptr;            // the hook; a copy of the hook template from start on
  float fHandLenth = 1.0f;                        // line length factor while reeling in
  float fAnimHandSpeed = 1.0f;
  tween::AnimationCurve acAnimHandChange;  // fTime -> how fast the line shortens
  bool _bStickManState = false;            // reeling in
  std::string rodSound;
  Transform* transform = nullptr;  // the provider's own when empty
  Transform* rodTop = nullptr;
  LineRenderer* rodLine = nullptr;          // point 0 at the rod, point 1 at the hook
  tween::AnimationCurve rodApproachCurve;  // t -> how far the line has reached towards the fish
  float t = 0.0f;                          // casting progress 0..1

  [[nodiscard]] float T() const { return t; }
  [[nodiscard]] glm::vec3 GetStartPos() const;
  // One frame of casting towards a fish; nothing while the line to it meets no collider.
  void TryCatchFish(glm::vec3 boatPos, glm::vec3 fishPos, float radius, float healthRatio);
  void DisableHand();
};

class FishingRodProvider : public Provider<FishingRodComponent> {
 public:
  Template handTemplate;  // the hook that `_goEndOfHand` becomes a copy of

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<FishingRodProvider>(*this);
  }
  void start() override;
  void update() override { RodReturner(); }

  void RodReturner();
  // The catcher bots' straight cast.
  void TryCatchFish(glm::vec3 boatPos, glm::vec3 fishPos);
  void DisableHand() { live().DisableHand(); }
};

}  // namespace dh::game

namespace dh {
// Curves in scene files: a list of keys, each [time, value] or
// {"time", "value", "inTangent", "outTangent", "linear"}.
template <>
struct FieldCodec<tween::AnimationCurve> {
  static void read(const nlohmann::json& j, tween::AnimationCurve& curve, ReadContext& ctx);
};
}  // namespace dh
