/*
 * Turns the active parts of a scene graph into one drawn frame. prepare() lays out the screen
 * canvases for input; draw() resets the per-frame state, gathers everything again and paints
 * world, world canvases and screen canvases in that order. Both go through follow(), which
 * refreshes the cached part lists when the graph's versions move, so the raw pointers in those
 * lists are read only after that check. collect() then filters by `enabled` and fills the frame,
 * camera, sea and canvas lists that draw() consumes.
 */
#include "engine/render/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <typeinfo>

#include "engine/render/scene_parts.hpp"
#include "engine/scene/line_renderer.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/visual.hpp"
#include "engine/scene/widget_part.hpp"

namespace dh::render {

namespace {

Rgba colourOf(const glm::vec4& c) {
  return Rgba::fromFloat(c.r, c.g, c.b, c.a);
}

Shape shapeOf(VisualShape s) {
  switch (s) {
    case VisualShape::circle:
      return Shape::Circle;
    case VisualShape::box:
      return Shape::Box;
    case VisualShape::polygon:
      return Shape::Polygon;
    case VisualShape::boat:
      return Shape::Boat;
    case VisualShape::fish:
      return Shape::Fish;
    case VisualShape::ring:
      return Shape::Ring;
    case VisualShape::sprite:
      return Shape::Sprite;
  }
  // Reached only by a value outside the listed shapes, which is then drawn as a box.
  return Shape::Box;
}

// Heading around the vertical axis in radians: forward along +z gives 0, along +x gives pi/2. Any
// pitch drops out because only x and z are used.
float yawOf(const Transform& t) {
  const glm::vec3 f = t.forward();
  return std::atan2(f.x, f.z);
}

}  // namespace

SceneRenderer::SceneRenderer(Renderer& renderer, SpriteLibrary& sprites)
    : renderer_(renderer), sprites_(sprites), world_(renderer, sprites), ui_(renderer, sprites) {
  frame_.visuals.reserve(1024);
  frame_.lines.reserve(128);
  frame_.particles.reserve(64);
  screen_.reserve(8);
  topmostFirst_.reserve(8);
  worldCanvases_.reserve(32);
  // Looked up once here; every emitter's particles share this texture.
  particle_ = sprites_.get("particle");
}

void SceneRenderer::prepare(SceneGraph& graph, bool /*unchangedSinceDraw*/) {
  follow(graph);
  screen_.clear();
  const glm::vec2 size = glm::vec2(renderer_.size());
  for (const CanvasRef& c : canvases_) {
    // A canvas with an enabled world part is left out, which keeps it away from the pointer; with
    // that part disabled it counts as a screen canvas again.
    if (!c.canvas->enabled || (c.world != nullptr && c.world->enabled)) continue;
    c.canvas->canvas().setScreenSize(size);
    screen_.emplace_back(c.canvas->sortOrder, &c.canvas->canvas());
  }
  std::stable_sort(screen_.begin(), screen_.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  topmostFirst_.clear();
  for (const auto& [order, canvas] : screen_) topmostFirst_.push_back(canvas);
}

namespace {

// Sorts `items` by the hierarchy order of `objectOf(item)`.
template <class T, class ObjectOf>
void sortByHierarchy(const SceneGraph& graph, std::vector<T>& items, ObjectOf objectOf) {
  if (items.size() < 2) return;
  // Each key is built once, not once per comparison. Keys compare element by element with a prefix
  // first, so {0,2} comes before {0,2,1}, and that before {1}.
  std::vector<std::pair<std::vector<std::uint32_t>, T>> keyed;
  keyed.reserve(items.size());
  for (const T& item : items) {
    keyed.emplace_back(std::vector<std::uint32_t>{}, item);
    graph.hierarchyKey(objectOf(item), keyed.back().first);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].second;
}

}  // namespace

void SceneRenderer::follow(SceneGraph& graph) {
  if (following_ != &graph) {
    // The list numbers come from this graph, so another graph needs its own set and a rebuild
    // whatever its versions say.
    following_ = &graph;
    visualList_ = graph.trackParts(typeid(Visual));
    lineList_ = graph.trackParts(typeid(LineRenderer));
    cameraList_ = graph.trackParts(typeid(CameraPart));
    waterList_ = graph.trackParts(typeid(WaterPart));
    canvasList_ = graph.trackParts(typeid(CanvasPart));
    rebuild(graph);
    return;
  }
  // Any one of the three versions is enough: the lists depend on which parts exist, which objects
  // are active and how they are ordered.
  if (graph.partsVersion() != partsSeen_ || graph.activityVersion() != activitySeen_ ||
      graph.orderVersion() != orderSeen_)
    rebuild(graph);
}

// Refills the lists with parts on active objects. Disabled parts stay in, because `enabled` is
// tested when the lists are read.
void SceneRenderer::rebuild(SceneGraph& graph) {
  ++rebuilds_;
  partsSeen_ = graph.partsVersion();
  activitySeen_ = graph.activityVersion();
  orderSeen_ = graph.orderVersion();
  // The first part of a kind on an object, by exact type, as the parts are told apart everywhere.
  auto first = [](const SceneObject& o, const std::type_info& type) -> Part* {
    // The reference makes typeid report the part's dynamic type; a class derived from the wanted
    // one does not match.
    for (const auto& p : o.parts())
      if (const Part& part = *p; typeid(part) == type) return p.get();
    return nullptr;
  };
  visuals_.clear();
  for (Part* p : graph.trackedParts(visualList_)) {
    SceneObject& o = p->object();
    // The material is looked up here and kept until the next rebuild; it is null when the object
    // has none.
    if (o.activeInHierarchy())
      visuals_.push_back({&o, static_cast<const Visual*>(p), o.part<Material>()});
  }
  lines_.clear();
  for (Part* p : graph.trackedParts(lineList_))
    if (p->object().activeInHierarchy()) lines_.push_back(static_cast<const LineRenderer*>(p));
  emitters_.clear();
  for (const ParticleEmitter* e : graph.particleEmitters())
    if (e->object().activeInHierarchy()) emitters_.push_back(e);
  cameras_.clear();
  for (Part* p : graph.trackedParts(cameraList_))
    if (p->object().activeInHierarchy()) cameras_.push_back(static_cast<const CameraPart*>(p));
  // collect() lets the first suitable camera win, so the order decides which one that is.
  sortByHierarchy(graph, cameras_, [](const CameraPart* c) -> const SceneObject& { return c->object(); });
  waters_.clear();
  for (Part* p : graph.trackedParts(waterList_))
    if (p->object().activeInHierarchy()) waters_.push_back(static_cast<const WaterPart*>(p));
  sortByHierarchy(graph, waters_, [](const WaterPart* w) -> const SceneObject& { return w->object(); });
  canvases_.clear();
  for (Part* p : graph.trackedParts(canvasList_)) {
    SceneObject& o = p->object();
    // An object contributes one canvas at most: a second CanvasPart on it fails this test.
    if (!o.activeInHierarchy() || first(o, typeid(CanvasPart)) != p) continue;
    canvases_.push_back({static_cast<CanvasPart*>(p), static_cast<WorldCanvasPart*>(first(o, typeid(WorldCanvasPart)))});
  }
  sortByHierarchy(graph, canvases_, [](const CanvasRef& c) -> const SceneObject& { return c.canvas->object(); });
}

// Appends to lists that draw() has just emptied, and relies on its reset of the camera flags and
// the sea style.
void SceneRenderer::collect() {
  for (const VisualRef& v : visuals_)
    if (v.visual->enabled) addVisual(*v.object, *v.visual, v.material);
  for (const LineRenderer* l : lines_) {
    if (!l->enabled) continue;
    glm::vec3 a = l->points[0], b = l->points[1];
    if (!l->useWorldSpace) {
      a = l->object().transform().transformPoint(a);
      b = l->object().transform().transformPoint(b);
    }
    frame_.lines.push_back({a, b, l->width, colourOf(l->color)});
  }
  for (const ParticleEmitter* e : emitters_)
    if (e->enabled && e->particleCount() > 0) frame_.particles.push_back({e->particles(), particle_});
  // The first enabled camera, or the first one tagged as the main camera.
  for (const CameraPart* c : cameras_) {
    if (!c->enabled) continue;
    const SceneObject* o = &c->object();
    const bool tagged = o->tag == "MainCamera";
    // Once a camera is held, only a tagged one may replace it, and only if the held one is
    // untagged. With A and B untagged and C tagged, A is taken, B skipped, and C replaces A and
    // ends the loop.
    if (hasCamera_ && (mainTagged_ || !tagged)) continue;
    camera_.position = o->transform().position();
    camera_.rotation = o->transform().rotation();
    camera_.fieldOfView = c->fieldOfView;
    camera_.nearClipPlane = c->nearClipPlane;
    camera_.farClipPlane = c->farClipPlane;
    mainTagged_ = tagged;
    hasCamera_ = true;
    if (tagged) break;
  }
  for (const WaterPart* w : waters_) {
    if (!w->enabled) continue;
    world_.sea.deep = colourOf(w->deep);
    world_.sea.shallow = colourOf(w->shallow);
    world_.sea.glint = colourOf(w->glint);
    world_.sea.glintSpacing = w->glintSpacing;
    hasWater_ = true;
    break;
  }
  for (const CanvasRef& c : canvases_) {
    if (!c.canvas->enabled) continue;
    if (c.world != nullptr && c.world->enabled) {
      // A world canvas scales with its object (pop-ups grow from and shrink to nothing).
      const Transform& t = c.canvas->object().transform();
      // The sign of the scale is ignored: worldHeight 2 at a y scale of -0.5 gives 1. A height of
      // 0 drops the canvas for this frame.
      const float height = c.world->worldHeight * std::abs(t.lossyScale().y);
      if (height > 0.0f) worldCanvases_.push_back({&c.canvas->canvas(), t.position() + c.world->offset, height});
    } else {
      screen_.emplace_back(c.canvas->sortOrder, &c.canvas->canvas());
    }
  }
}

// Builds the draw record of one visual, with the shape deciding which extra fields are filled. The
// material may be null, so each property has a fallback or stays at its default.
void SceneRenderer::addVisual(SceneObject& o, const Visual& v, const Material* material) {
  const Transform& t = o.transform();
  const glm::vec3 scale = t.lossyScale();
  VisualDraw d;
  d.position = t.position();
  d.yaw = yawOf(t);
  // Visuals lie flat in the x-z plane, so the second size component takes the z scale: size (2,3)
  // at scale (-1,1,2) becomes (2,6).
  d.size = v.size * glm::vec2(std::abs(scale.x), std::abs(scale.z));
  d.shape = shapeOf(v.shape);
  d.color = colourOf(v.color);
  d.layer = v.layer;
  d.order = v.order;
  d.shadow = v.layer >= 0;
  if (d.shape == Shape::Sprite) {
    d.sprite = sprites_.get(v.sprite);
    // A sprite that cannot be found still shows, as a box of the same size and colour.
    if (d.sprite == TextureId::none) d.shape = Shape::Box;
  } else if (d.shape == Shape::Ring) {
    // The band is 1.5 % of the width but at least 0.04 units: width 10 gives 0.15, width 2 gives
    // 0.04 instead of 0.03.
    d.ringWidth = std::max(0.04f, d.size.x * 0.015f);
    d.fill = material != nullptr && material->hasProperty("_FillColor")
                 ? colourOf(material->getColor("_FillColor"))
                 : d.color.withAlpha(0.12f);
  } else if (d.shape == Shape::Polygon) {
    // Fewer than three points enclose no area; returning here adds nothing to the frame.
    if (v.points.size() < 3) return;
    Polygon& p = polygons_[&v];
    const glm::mat4& m = t.localToWorldMatrix();
    if (p.pointCount != v.points.size()) {
      p.triangles = triangulate(v.points);
      p.pointCount = v.points.size();
      // A zero matrix differs from the object's real one, which forces the world outline below to
      // be rebuilt too.
      p.matrix = glm::mat4(0.0f);
    }
    // Only the outline follows the object's movement. The triangles are indices into the points,
    // whose order is unchanged, so they are kept.
    if (p.matrix != m) {
      p.world.clear();
      for (glm::vec2 q : v.points) {
        const glm::vec3 w = t.transformPoint({q.x, 0.0f, q.y});
        p.world.emplace_back(w.x, w.z);
      }
      p.matrix = m;
    }
    p.seen = frameNumber_;
    d.outline = p.world;
    d.triangles = p.triangles;
    if (material != nullptr && material->hasProperty("_RimColor"))
      d.rim = colourOf(material->getColor("_RimColor"));
  }
  if ((d.shape == Shape::Ring || d.shape == Shape::Polygon) && material != nullptr &&
      material->hasProperty("_FoamColor")) {
    d.foamColor = colourOf(material->getColor("_FoamColor"));
    // "_Foam": seconds a period, world units it runs out, steps a period.
    if (material->hasProperty("_Foam")) {
      const glm::vec4 f = material->getColor("_Foam");
      d.foam = {f.x, f.y, static_cast<int>(std::lround(f.z))};
    }
  }
  frame_.visuals.push_back(d);
}

void SceneRenderer::draw(SceneGraph& graph, const UiInteraction& looks, float time) {
  // Advanced before collect(), which stamps this number on each polygon it uses; the purge below
  // compares against it.
  ++frameNumber_;
  frame_.clear();
  screen_.clear();
  worldCanvases_.clear();
  hasCamera_ = false;
  mainTagged_ = false;
  hasWater_ = false;
  world_.sea = SeaStyle{};
  follow(graph);
  collect();
  // Polygons of destroyed or hidden visuals go (their address may be reused).
  if (polygons_.size() > 0 && frameNumber_ % 120 == 0)
    std::erase_if(polygons_, [this](const auto& entry) { return entry.second.seen + 1 < frameNumber_; });

  const glm::vec2 size = glm::vec2(renderer_.size());
  if (!hasCamera_) {
    camera_ = ui::Camera{};
    camera_.fieldOfView = 50.0f;
    camera_.position = {0.0f, 30.0f, -26.0f};
    // Looks from above and behind at the origin. The left-handed form matches a camera whose
    // forward is +z, as the depth sort below assumes.
    camera_.rotation = glm::quatLookAtLH(glm::normalize(-camera_.position), glm::vec3(0, 1, 0));
  }
  camera_.viewportSize = size;
  // The clear colour comes from the water part, so collect() has to run first.
  renderer_.beginFrame(world_.sea.deep);
  world_.draw(camera_, frame_, time);

  // World canvases, far ones first, scaled by their distance; their scale moves in steps of 2 % so
  // that their texts are not rasterised again every frame.
  std::sort(worldCanvases_.begin(), worldCanvases_.end(), [this](const WorldCanvas& a, const WorldCanvas& b) {
    const glm::vec3 f = camera_.rotation * glm::vec3(0, 0, 1);
    // Compares depth along the view direction, not straight-line distance; the nearest canvas is
    // drawn last, over the others.
    return glm::dot(a.position - camera_.position, f) > glm::dot(b.position - camera_.position, f);
  });
  ui_.beginLabelCheck();
  ui_.labelLayer = UiRenderer::LabelLayer::sea;
  for (const WorldCanvas& w : worldCanvases_) {
    glm::vec2 at;
    float depth;
    if (!world_.project(w.position, at, depth)) continue;
    const glm::vec2 reference = w.canvas->scaler().referenceResolution;
    // Guards the division below against a reference height of zero.
    if (reference.y <= 0.0f) continue;
    float scale = w.worldHeight * world_.pixelsPerUnit(depth) / reference.y;
    // Snaps to a whole power of 1.02: 1.03 is about 1.49 steps, rounds to 1 and becomes 1.02. The
    // lower bound keeps the logarithm finite.
    scale = std::pow(1.02f, std::round(std::log(std::max(scale, 1e-3f)) / std::log(1.02f)));
    ui::CanvasScaler scaler = w.canvas->scaler();
    // Snapped scales repeat exactly, so the plain float comparison holds and the scaler is set
    // only when the step changes.
    if (scaler.scaleWithScreenSize || scaler.scaleFactor != scale) {
      scaler.scaleWithScreenSize = false;
      scaler.scaleFactor = scale;
      w.canvas->setScaler(scaler);
    }
    const glm::vec2 pixels = reference * scale;
    w.canvas->setScreenSize(pixels);
    // Centres the canvas on the projected point and rounds its corner to a whole pixel: 200 by 100
    // at (320.4, 200) starts at (220, 150). The empty interaction keeps pointer looks off it.
    ui_.draw(*w.canvas, {}, glm::round(at - pixels * 0.5f));
  }

  std::stable_sort(screen_.begin(), screen_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Without an overlay this starts true, so the empty function is never called.
  bool overlayDrawn = !overlay_;
  for (const auto& [order, canvas] : screen_) {
    // Fires once, before the first canvas of the overlay's order or higher: with overlay order 5
    // and canvases 0, 5 and 10, it comes after 0.
    if (!overlayDrawn && order >= overlayOrder_) {
      overlay_();
      overlayDrawn = true;
    }
    canvas->setScreenSize(size);
    // What lies under the on-screen joystick's order is the heads-up display.
    ui_.labelLayer = order < overlayOrder_ ? UiRenderer::LabelLayer::hud : UiRenderer::LabelLayer::none;
    ui_.draw(*canvas, looks);
  }
  ui_.labelLayer = UiRenderer::LabelLayer::none;
  // Has to follow the last canvas, so that labels from all of them are in the check begun above.
  if (ui_.recordTextFaults) ui_.checkLabelOverlaps();
  // Every canvas had a lower order, or there were none, so the overlay goes on top.
  if (!overlayDrawn) overlay_();
}

}  // namespace dh::render
