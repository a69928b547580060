#pragma once
// Scene parts that only the window draws with: the camera the world is seen through, the look of
// the water, and canvases that float in the world (name tags, prices over buildings). Registered
// with registerRenderParts() so that headless runs read the same scene files.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/part.hpp"

namespace dh {
class SceneTypes;
}

namespace dh::render {

// The view of the world: the object's position and rotation, a perspective projection. The main
// camera is the first active one on an object tagged "MainCamera", else the first active one.
class CameraPart : public PartOf<CameraPart> {
 public:
  float fieldOfView = 50.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
};

// The water under everything (the first active one counts): colours from the horizon (deep) to the
// bottom of the screen (shallow), and the wave glints.
class WaterPart : public PartOf<WaterPart> {
 public:
  glm::vec4 deep{0.055f, 0.353f, 0.541f, 1.0f};
  glm::vec4 shallow{0.122f, 0.525f, 0.722f, 1.0f};
  glm::vec4 glint{0.824f, 0.941f, 1.0f, 0.27f};
  float glintSpacing = 9.0f;  // world units between glints
};

// Makes the Canvas on the same object float in the world: its centre sits on the object's position
// (plus `offset`), and its reference height spans `worldHeight` world units times the object's
// scale (0 hides it), so it shrinks with distance like the world does. World canvases are drawn under the
// screen canvases and take no pointer input.
class WorldCanvasPart : public PartOf<WorldCanvasPart> {
 public:
  float worldHeight = 2.0f;
  glm::vec3 offset{0.0f};
};

void registerRenderParts(SceneTypes& types);

}  // namespace dh::render
