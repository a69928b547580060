/*
 * Describes the camera, water and world canvas parts to the scene's type table, tying each name to
 * a part class and each field name to a member pointer. The strings are independent of the C++
 * names, so renaming a member leaves them unchanged.
 */
#include "engine/render/scene_parts.hpp"

#include "engine/scene/scene_types.hpp"

namespace dh::render {

void registerRenderParts(SceneTypes& types) {
  types.part<CameraPart>("Camera")
      .field("enabled", &CameraPart::enabled)
      .field("fieldOfView", &CameraPart::fieldOfView)
      .field("nearClipPlane", &CameraPart::nearClipPlane)
      .field("farClipPlane", &CameraPart::farClipPlane);
  types.part<WaterPart>("Water")
      .field("enabled", &WaterPart::enabled)
      .field("deep", &WaterPart::deep)
      .field("shallow", &WaterPart::shallow)
      .field("glint", &WaterPart::glint)
      .field("glintSpacing", &WaterPart::glintSpacing);
  types.part<WorldCanvasPart>("WorldCanvas")
      .field("enabled", &WorldCanvasPart::enabled)
      .field("worldHeight", &WorldCanvasPart::worldHeight)
      .field("offset", &WorldCanvasPart::offset);
}

}  // namespace dh::render
