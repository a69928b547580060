/*
 * Supplies what the spawn system builds on: a stack of idle fish copies, the test that keeps a
 * countdown pop-up off the boat, and the spawner's saved count and time. Saved values live under
 * keys made from `guid`, so that text must be settled before awake reads them. start then measures
 * the pop-up template, and popUpClearOfBoat works with those measures.
 */
#include "game/fish/fish_spawner_component.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <limits>
#include <optional>

#include "engine/core/key_value_store.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/render/scene_parts.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/fish/fish_provider.hpp"

namespace dh::game {

// The list holds plain pointers, so emptying it forgets the copies but does not destroy the
// objects.
void Pool::CreatePool() {
  cachedObjects = {};
}

void Pool::CreatePool(SceneGraph& graph, int count) {
  CreatePool();
  if (objectToPool == nullptr) return;
  // A negative count would turn into a huge size here, so it is raised to zero; the loop below
  // then makes no copies.
  cachedObjects.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    SceneObject& copy = graph.instantiate(objectToPool->object());
    copy.setActive(false);
    cachedObjects.push_back(&copy);
  }
}

// With an empty list and no template there is nothing to hand out, and the call throws.
SceneObject& Pool::Get(SceneGraph& graph, const glm::vec3& position, const glm::quat& rotation,
                       Transform* parent) {
  if (cachedObjects.empty()) {
    if (objectToPool == nullptr) throw std::invalid_argument("Pool: objectToPool");
    SceneObject& copy = graph.instantiate(objectToPool->object(), position, rotation, parent);
    copy.setName(objectToPool->object().name());
    return copy;
  }
  SceneObject& object = *cachedObjects.back();
  // The parent is set before the place, so that the place given by the caller is what stands in
  // the end, and the object becomes active once it is there.
  object.transform().setParent(parent);
  object.transform().setPositionAndRotation(position, rotation);
  object.setActive(true);
  cachedObjects.pop_back();
  return object;
}

// The object must not be in the list already: a second entry would make Get hand the same fish out
// twice.
void Pool::Reclaim(SceneObject& object) {
  cachedObjects.push_back(&object);
  object.setActive(false);
}

void FishSpawnerProvider::start() {
  FishSpawnerComponent& spawner = live();
  // Built anew from the children, so fish that were listed before are not entered twice.
  spawner.fishes = {};
  for (const Transform* child : object().transform().children())
    spawner.fishes.push_back(child->object().entity());
  if (spawner.timerPrefab) {
    const SceneObject& popUp = *spawner.timerPrefab.root;
    const auto* world = popUp.part<render::WorldCanvasPart>();
    const auto* canvas = popUp.part<CanvasPart>();
    if (world != nullptr && canvas != nullptr && canvas->referenceResolution.y > 0.0f) {
      const float height = world->worldHeight;
      spawner.timerOffset = world->offset;
      // The width follows from the canvas proportions: a height of 2 with a reference of 400 by
      // 200 gives a width of 4, so the half size is (2, 1).
      spawner.timerHalfSize = glm::vec2(height * canvas->referenceResolution.x / canvas->referenceResolution.y, height) * 0.5f;
    }
  }
}

// Tries the test on screen first and falls back to the one on the sea when there is no camera or a
// point lies behind it.
bool popUpClearOfBoat(const FishSpawnerComponent& spawner, glm::vec3 spawnerAt, glm::vec3 boatAt, float boatRadius,
                      const ui::Camera* camera) {
  const float reach = boatRadius + static_cast<float>(spawner.timerClearRadius);
  const glm::vec3 centre = spawnerAt + spawner.timerOffset;
  if (camera != nullptr) {
    const ui::ScreenPoint c = ui::worldToScreenPoint(*camera, centre);
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool seen = c.inFront();
    // Projects the eight corners of the box around the boat and keeps their smallest and largest
    // screen positions. One corner behind the camera makes the screen box useless.
    for (float y : {0.0f, spawner.timerClearHeight})
      for (float x : {-reach, reach})
        for (float z : {-reach, reach}) {
          const ui::ScreenPoint p = ui::worldToScreenPoint(*camera, boatAt + glm::vec3(x, y, z));
          seen = seen && p.inFront();
          lo = glm::min(lo, p.position);
          hi = glm::max(hi, p.position);
        }
    if (seen) {
      // A world canvas is drawn upright, its height spanning that many world units at its depth.
      const float pixelsPerUnit =
          camera->viewportSize.y * 0.5f / (std::tan(glm::radians(camera->fieldOfView) * 0.5f) * c.depth);
      // With a view 1000 high, a field of 90 degrees and a depth of 10, a unit spans 500 / (1 *
      // 10) = 50 pixels, so a half size of (2, 1) covers (100, 50). Edges that just touch count as
      // clear.
      const glm::vec2 half = spawner.timerHalfSize * pixelsPerUnit;
      return c.position.x + half.x <= lo.x || c.position.x - half.x >= hi.x || c.position.y + half.y <= lo.y ||
             c.position.y - half.y >= hi.y;
    }
  }
  // Distance from the boat to a rectangle laid flat around the pop-up's centre. A boat 6 away in x
  // and 1 in z, with a half size of (2, 1), leaves (4, 0), so a reach of 5 is not clear.
  const glm::vec2 outside = glm::max(glm::abs(glm::vec2(boatAt.x - centre.x, boatAt.z - centre.z)) - spawner.timerHalfSize,
                                     glm::vec2(0.0f));
  return glm::length(outside) >= reach;}

void SpawnTimeComponent::setFishCurrentCount(std::int32_t value) {
  _fishCurrentCount = value;
  store().setInt(guid + "i", value);
}

void SpawnTimeComponent::loadFishCurrentCount() {
  _fishCurrentCount = saved::readInt(guid + "i", 0, 0, std::numeric_limits<std::int32_t>::max());
}

DateTime SpawnTimeComponent::last() const {
  const std::optional<StoreValue> held = store().value(guid);
  if (!held) return DateTime{};
  const std::string* text = std::get_if<std::string>(&*held);
  // -1 stands for unreadable: a value that is no text, or text with anything besides the number,
  // such as "12x", ends in the same branch as a time out of range.
  std::int64_t ticks = -1;
  if (text != nullptr) {
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), ticks);
    if (error != std::errc() || end != text->data() + text->size()) ticks = -1;
  }
  if (ticks < 0 || ticks > DateTime::maxTicks) {
    // Set aside and cleared: the spawner starts as one that never spawned, and says so once.
    saved::keepAside(guid, *held, "not a time in ticks from year 1; the spawner starts afresh");
    store().deleteKey(guid);
    return DateTime{};
  }
  DateTime t;
  t.ticks = ticks;
  return t;
}

void SpawnTimeComponent::setLast(const DateTime& utc) {
  store().setString(guid, std::to_string(utc.ticks));
}

void SpawnTimeProvider::awake() {
  live().loadFishCurrentCount();
  // Checked when the spawner wakes: a damaged time goes aside before the first fill replaces it.
  (void)live().last();
}

std::string guidFromText(std::string_view seed) {
  // Two FNV-1a passes with different bases give the 128 bits.
  auto fnv = [&](std::uint64_t h) {
    for (unsigned char c : seed) {
      h ^= c;
      h *= 0x100000001b3ull;
    }
    return h;
  };
  // The second pass starts from a basis mixed with the first result. The text takes 32, 16 and 16
  // bits from `a`, then 16 and 48 from `b`. Changing a constant or the format would rename the
  // saved keys of spawners without a guid of their own.
  const std::uint64_t a = fnv(0xcbf29ce484222325ull);
  const std::uint64_t b = fnv(0x84222325cbf29ce4ull ^ a);
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", static_cast<std::uint32_t>(a >> 32),
                     static_cast<std::uint32_t>((a >> 16) & 0xffffu), static_cast<std::uint32_t>(a & 0xffffu),
                     static_cast<std::uint32_t>(b >> 48), b & 0xffffffffffffull);
}

}  // namespace dh::game
