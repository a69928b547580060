/*
 * Steers a boat from the input axes and runs a small sample screen, and registers both under the
 * names that scene content uses. Each frame the system turns the axes into a velocity, moves the
 * boat itself or leaves that to its hull's collider, and then derives the heading, camera, engine
 * sound and fishing line from the result. The screen works apart from the boat: start() hooks up
 * the button, and update() fills the cargo bar that a click empties.
 */
#include "app/demo_boat.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <string>

#include "app/commands.hpp"
#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/scene_parts.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/drift_system.hpp"
#include "engine/scene/line_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/ui/widget.hpp"
#include "game/economy/economy_types.hpp"
#include "game/fish/fish_types.hpp"
#include "game/framework/framework_types.hpp"
#include "game/state/boot_loader.hpp"

namespace dh::app {

namespace {
constexpr float pi = std::numbers::pi_v<float>;
}

void DemoBoatSystem::onAwake() {
  boats_ = world().filter().with<DemoBoatComponent>().build();
  fish_ = world().filter().with<DriftComponent>().build();
}

void DemoBoatSystem::onUpdate(float deltaTime) {
  // The stick's x becomes world x and its y becomes world z; height is left alone.
  const glm::vec2 axes = input::current().axes;
  for (ecs::Entity e : boats_) {
    DemoBoatComponent& b = world().get<DemoBoatComponent>(e);
    if (b.transform == nullptr) continue;
    Transform& t = *b.transform;
    glm::vec3 velocity = glm::vec3(axes.x, 0.0f, axes.y) * b.maxSpeed;
    glm::vec3 p = t.position();
    // Keep the boat inside the sea: no push outwards past the edge.
    if ((p.x >= b.bounds && velocity.x > 0.0f) || (p.x <= -b.bounds && velocity.x < 0.0f)) velocity.x = 0.0f;
    // Just the outward part is dropped: at z = 80 a velocity of 5 becomes 0 but -5 stays, so the
    // boat can turn back.
    if ((p.z >= b.bounds && velocity.z > 0.0f) || (p.z <= -b.bounds && velocity.z < 0.0f)) velocity.z = 0.0f;
    // Measured after the edge cut, so pushing straight at the edge counts as standing still for
    // the turn and the engine sound below.
    b.speed = glm::length(velocity);
    if (Collider* hull = t.object().part<Collider>();
        hull != nullptr && hull->body == BodyKind::dynamicBody) {
      // The physics step moves the hull, so rocks and reefs stop it.
      hull->velocity = velocity;
    } else {
      p += velocity * deltaTime;
      // One step can overshoot the edge the velocity check saw: 79.9 + 8 * 0.1 gives 80.7, which
      // is brought back to 80.
      p.x = std::clamp(p.x, -b.bounds, b.bounds);
      p.z = std::clamp(p.z, -b.bounds, b.bounds);
      t.setPosition(p);
    }
    // At rest the heading is kept; atan2(0, 0) would otherwise swing the boat round to +z.
    if (b.speed > 0.05f) {
      // Turn towards the heading smoothly rather than snapping.
      const glm::vec3 f = t.forward();
      float current = std::atan2(f.x, f.z);
      // The difference is wrapped into -pi to pi so the boat takes the short way: from 170 to -170
      // degrees it is -340, which becomes +20.
      float d = std::atan2(velocity.x, velocity.z) - current;
      while (d > pi) d -= 2 * pi;
      while (d < -pi) d += 2 * pi;
      // Covers about 13% of the remaining angle at 60 frames per second. The clamp stops a frame
      // longer than 0.125 s from turning past the target.
      current += d * std::clamp(8.0f * deltaTime, 0.0f, 1.0f);
      t.setForward({std::sin(current), 0.0f, std::cos(current)});
    }
    if (b.camera != nullptr) {
      // With a dynamic hull, p is still the position read at the top of this update, as the hull
      // has only been given its velocity.
      b.camera->setPosition(p + b.cameraOffset);
      b.camera->lookAt(p);
    }
    if (b.engine != nullptr) {
      const float s = b.speed / std::max(b.maxSpeed, 0.01f);
      // Each update moves 7% of the way to the target, which hides jumps in speed. Pitch heads for
      // 0.6 at rest and 1.2 at maxSpeed, volume for 0.15 and 0.65.
      b.engine->pitch = b.engine->pitch * 0.93f + (0.6f + 0.6f * s) * 0.07f;
      b.engine->volume = b.engine->volume * 0.93f + (0.15f + 0.5f * s) * 0.07f;
    }
    if (b.line != nullptr) {
      const Transform* nearest = nullptr;
      // Starting from the radius makes one comparison do both jobs, reach and nearest; a fish at
      // exactly the radius is out of reach.
      float best = b.fishingRadius;
      for (ecs::Entity f : fish_) {
        const DriftComponent& d = world().get<DriftComponent>(f);
        if (d.transform == nullptr) continue;
        const float distance = glm::length(d.transform->position() - p);
        if (distance < best) {
          best = distance;
          nearest = d.transform;
        }
      }
      b.line->enabled = nearest != nullptr;
      if (nearest != nullptr) {
        b.line->setPosition(0, p + glm::vec3(0.0f, 0.9f, 0.0f));
        b.line->setPosition(1, nearest->position());
      }
    }
  }
}

void DemoScreen::start() {
  if (list != nullptr && listContent != nullptr) {
    list->horizontal = false;
    list->contentSize = listContent->rect.sizeDelta;
  }
  if (button == nullptr) return;
  // The listener holds `this`, so the screen must live as long as the button can be clicked. The
  // other widgets are optional and each is checked at the click.
  button->onClick.addListener([this] {
    ++clicks;
    if (counter != nullptr)
      counter->text = "Clicked " + std::to_string(clicks) + (clicks == 1 ? " time" : " times");
    if (panel != nullptr) panel->color = {0.557f, 0.231f, 0.820f, 0.95f};
    if (cargo != nullptr) cargo->setValue(cargo->minValue());
    if (clickSound != nullptr) clickSound->play();
  });
}

void DemoScreen::update() {
  if (cargo == nullptr) return;
  const float span = cargo->maxValue() - cargo->minValue();
  // Adds 2% of the range per second, so an empty bar takes 50 seconds to fill and then starts
  // again from its minimum.
  float v = cargo->value() + time().deltaTime * span * 0.02f;
  if (v > cargo->maxValue()) v = cargo->minValue();
  cargo->setValue(v);
}

void registerDemoTypes(SceneTypes& types) {
  types.provider<DemoBoatComponent>("DemoBoatProvider")
      .field("transform", &DemoBoatComponent::transform)
      .field("camera", &DemoBoatComponent::camera)
      .field("cameraOffset", &DemoBoatComponent::cameraOffset)
      .field("maxSpeed", &DemoBoatComponent::maxSpeed)
      .field("bounds", &DemoBoatComponent::bounds)
      .field("fishingRadius", &DemoBoatComponent::fishingRadius)
      .field("engine", &DemoBoatComponent::engine)
      .field("line", &DemoBoatComponent::line)
      .validate([](DemoBoatComponent& b, SceneObject& self) {
        // Content may leave out "transform"; the boat is then the object that carries the
        // provider.
        if (b.transform == nullptr) b.transform = &self.transform();
      });
  ecs::SystemRegistry::add<DemoBoatSystem>("DemoBoatSystem");
  types.behaviour<DemoScreen>("DemoScreen")
      .field("button", &DemoScreen::button)
      .field("counter", &DemoScreen::counter)
      .field("panel", &DemoScreen::panel)
      .field("cargo", &DemoScreen::cargo)
      .field("list", &DemoScreen::list)
      .field("listContent", &DemoScreen::listContent)
      .field("clickSound", &DemoScreen::clickSound);
}

void registerContentTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  game::registerStartupTypes(SceneTypes::shared());
  game::registerFishTypes(SceneTypes::shared());
  game::registerFrameworkTypes(SceneTypes::shared());
  game::registerEconomyTypes(SceneTypes::shared());
  registerDrift(SceneTypes::shared());
  render::registerRenderParts(SceneTypes::shared());
  registerDemoTypes(SceneTypes::shared());
}

}  // namespace dh::app
