#include "engine/physics/physics_world.hpp"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <glm/geometric.hpp>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/physics/detail/cast_grid.hpp"

namespace dh::physics {

namespace {

// Casts longer than this are cut: Box2D needs a finite segment, and the sea is far smaller.
constexpr float kMaxCastDistance = 1.0e6f;
// Box2D moves a body at most b2_maxTranslation per solver step; faster boats get more solver steps.
constexpr float kSafeTranslation = 0.75f * b2_maxTranslation;
constexpr int kMaxSolverSplits = 16;

b2Vec2 toB2(glm::vec2 v) {
  return {v.x, v.y};
}
glm::vec2 toGlm(const b2Vec2& v) {
  return {v.x, v.y};
}

std::uint32_t slotOf(const b2Fixture* fixture) {
  return static_cast<std::uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

b2BodyType bodyType(BodyKind kind) {
  switch (kind) {
    case BodyKind::staticBody:
      return b2_staticBody;
    case BodyKind::kinematic:
      return b2_kinematicBody;
    case BodyKind::velocityDriven:
      return b2_dynamicBody;
  }
  throw std::invalid_argument("physics: unknown body kind");
}

float cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}

void checkConvex(const std::vector<glm::vec2>& v) {
  if (v.size() < 3 || v.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) {
    throw std::invalid_argument(
        fmt::format("physics: a polygon needs 3 to {} vertices, got {}", b2_maxPolygonVertices, v.size()));
  }
  float sign = 0.0f;
  for (std::size_t i = 0; i < v.size(); ++i) {
    glm::vec2 a = v[i], b = v[(i + 1) % v.size()], c = v[(i + 2) % v.size()];
    if (glm::length(b - a) <= b2_linearSlop)
      throw std::invalid_argument("physics: polygon has repeated vertices");
    float turn = cross(b - a, c - b);
    if (std::abs(turn) <= 1e-6f) throw std::invalid_argument("physics: polygon has collinear vertices");
    if (sign == 0.0f) sign = turn;
    if ((turn > 0.0f) != (sign > 0.0f)) throw std::invalid_argument("physics: polygon is not convex");
  }
}

// One fixture per convex piece; a chain is one two-sided edge per segment.
void addFixtures(b2Body* body, const Shape& shape, bool isTrigger, std::uint32_t slot) {
  b2FixtureDef def;
  def.density = 1.0f;
  def.friction = 0.0f;  // the boat slides along walls rather than sticking to them
  def.restitution = 0.0f;
  def.isSensor = isTrigger;
  def.userData.pointer = slot;
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    if (!(box->halfExtents.x > 0.0f && box->halfExtents.y > 0.0f)) {
      throw std::invalid_argument("physics: a box needs positive half extents");
    }
    b2PolygonShape polygon;
    polygon.SetAsBox(box->halfExtents.x, box->halfExtents.y, toB2(box->center), box->angle);
    def.shape = &polygon;
    body->CreateFixture(&def);
  } else if (const auto* circle = std::get_if<CircleShape>(&shape)) {
    if (!(circle->radius > 0.0f)) throw std::invalid_argument("physics: a circle needs a positive radius");
    b2CircleShape b2circle;
    b2circle.m_radius = circle->radius;
    b2circle.m_p = toB2(circle->center);
    def.shape = &b2circle;
    body->CreateFixture(&def);
  } else if (const auto* poly = std::get_if<PolygonShape>(&shape)) {
    checkConvex(poly->vertices);
    std::array<b2Vec2, b2_maxPolygonVertices> points;
    for (std::size_t i = 0; i < poly->vertices.size(); ++i) points[i] = toB2(poly->vertices[i]);
    b2PolygonShape polygon;
    polygon.Set(points.data(), static_cast<int32>(poly->vertices.size()));
    def.shape = &polygon;
    body->CreateFixture(&def);
  } else {
    const auto& chain = std::get<ChainShape>(shape);
    const auto& p = chain.points;
    if (p.size() < 2 || (chain.loop && p.size() < 3)) {
      throw std::invalid_argument("physics: a chain needs 2 points (a loop 3)");
    }
    std::size_t segments = chain.loop ? p.size() : p.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      glm::vec2 a = p[i], b = p[(i + 1) % p.size()];
      if (glm::length(b - a) <= b2_linearSlop)
        throw std::invalid_argument("physics: chain has repeated points");
      b2EdgeShape edge;
      edge.SetTwoSided(toB2(a), toB2(b));
      def.shape = &edge;
      body->CreateFixture(&def);
    }
  }
}

// A circle, box or polygon of one fixture that stays the same kind of shape takes its new size in
// place: a scale tween then costs no fixtures and no contacts. False when the fixtures must be made
// anew (another kind, a chain); bad input throws before anything changes.
bool reshapeInPlace(b2Body* body, const Shape& shape) {
  b2Fixture* f = body->GetFixtureList();
  if (f == nullptr || f->GetNext() != nullptr) return false;
  b2Shape* current = f->GetShape();
  if (const auto* circle = std::get_if<CircleShape>(&shape)) {
    if (current->GetType() != b2Shape::e_circle) return false;
    if (!(circle->radius > 0.0f)) throw std::invalid_argument("physics: a circle needs a positive radius");
    auto* c = static_cast<b2CircleShape*>(current);
    c->m_radius = circle->radius;
    c->m_p = toB2(circle->center);
  } else if (const auto* box = std::get_if<BoxShape>(&shape)) {
    if (current->GetType() != b2Shape::e_polygon) return false;
    if (!(box->halfExtents.x > 0.0f && box->halfExtents.y > 0.0f))
      throw std::invalid_argument("physics: a box needs positive half extents");
    static_cast<b2PolygonShape*>(current)->SetAsBox(box->halfExtents.x, box->halfExtents.y, toB2(box->center),
                                                    box->angle);
  } else if (const auto* poly = std::get_if<PolygonShape>(&shape)) {
    if (current->GetType() != b2Shape::e_polygon) return false;
    checkConvex(poly->vertices);
    std::array<b2Vec2, b2_maxPolygonVertices> points;
    for (std::size_t i = 0; i < poly->vertices.size(); ++i) points[i] = toB2(poly->vertices[i]);
    static_cast<b2PolygonShape*>(current)->Set(points.data(), static_cast<int32>(poly->vertices.size()));
  } else {
    return false;
  }
  // Setting the pose it has refreshes the fixture's box in the broad phase; mass follows the size.
  body->SetTransform(body->GetPosition(), body->GetAngle());
  if (body->GetType() == b2_dynamicBody) body->ResetMassData();
  return true;
}

// Keeps the world's "batch running" count up for as long as a batch may read the world.
class BatchGuard {
 public:
  explicit BatchGuard(std::atomic<int>& count) : count_(&count) {
    count_->fetch_add(1, std::memory_order_acq_rel);
  }
  BatchGuard(BatchGuard&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
  ~BatchGuard() {
    if (count_ != nullptr) count_->fetch_sub(1, std::memory_order_acq_rel);
  }
  BatchGuard(const BatchGuard&) = delete;
  BatchGuard& operator=(const BatchGuard&) = delete;
  BatchGuard& operator=(BatchGuard&&) = delete;

 private:
  std::atomic<int>* count_;
};

template <class Command>
void checkSizes(std::span<const Command> commands, std::span<RayHit> results) {
  if (results.size() < commands.size()) {
    throw std::invalid_argument(
        fmt::format("physics: {} cast commands but room for {} results", commands.size(), results.size()));
  }
}
}  // namespace

struct PhysicsWorld::Impl : b2ContactFilter {
  struct Slot {
    b2Body* body = nullptr;
    std::uint32_t generation = 0;
    bool alive = false;
    bool trigger = false;
    bool enabled = true;
    bool drifting = false;  // a static collider that was moved: in the drifting grid
    BodyKind kind = BodyKind::staticBody;
    int layer = 0;
    std::string_view tag;
    std::uint64_t handle = 0;
  };
  struct Pair {
    std::uint32_t trigger;
    std::uint32_t other;
    auto operator<=>(const Pair&) const = default;
  };

  b2World world{b2Vec2(0.0f, 0.0f)};
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::size_t liveCount = 0;
  std::array<std::string, kLayerCount> layerNames;
  std::array<LayerMask, kLayerCount> collides;
  std::deque<std::string> tags{std::string()};  // interned; a deque keeps views into it valid
  std::vector<Pair> pairs;                      // overlapping (trigger, other), sorted
  std::vector<Pair> scratchPairs;
  std::vector<std::uint32_t> movers;  // slots of kinematic and velocity-driven bodies
  std::vector<std::uint32_t> drifting;  // slots of static bodies that were moved
  std::vector<TriggerEvent> events;
  double accumulator = 0.0;
  mutable std::atomic<int> batchesRunning{0};
  // Casts look up static colliders in grids and test the few moving ones one by one. Static
  // colliders that never moved (shores, rocks, walls) sit in one grid; those the game moves (fish
  // are static triggers that swim) go to a second grid the first time they move, so that moving
  // them never rebuilds the first. Each is rebuilt lazily, under its mutex, by the first query
  // after a change that needs it: the drifting grid only by queries that could accept one of its
  // colliders (its layers and triggers), so casts that ignore swimming triggers never pay for it.
  mutable CastGrid grid;
  mutable CastGrid driftGrid;
  mutable std::vector<std::uint32_t> moving;
  mutable std::mutex gridMutex;
  mutable std::mutex driftMutex;
  mutable std::atomic<bool> gridDirty{true};
  mutable std::atomic<bool> driftDirty{true};
  // The layers of the drifting colliders, solid and trigger ones apart (never narrowed: a query that
  // might accept one walks the grid).
  LayerMask driftSolidLayers = 0;
  LayerMask driftTriggerLayers = 0;

  void markDirty() { gridDirty.store(true, std::memory_order_release); }
  void markDriftDirty() { driftDirty.store(true, std::memory_order_release); }
  // A change to a static collider dirties the grid that holds it.
  void markStaticDirty(const Slot& s) {
    if (s.drifting)
      markDriftDirty();
    else
      markDirty();
  }
  void noteDrifting(const Slot& s) {
    (s.trigger ? driftTriggerLayers : driftSolidLayers) |= LayerMask{1} << s.layer;
  }
  [[nodiscard]] bool driftMatters(LayerMask mask, TriggerQuery triggers) const {
    return (mask & driftSolidLayers) != 0 || (triggers != TriggerQuery::ignore && (mask & driftTriggerLayers) != 0);
  }

  void ensureGrid() const {
    if (!gridDirty.load(std::memory_order_acquire)) return;
    std::lock_guard lock(gridMutex);
    if (!gridDirty.load(std::memory_order_relaxed)) return;
    grid.clear();
    moving.clear();
    for (std::uint32_t i = 0; i < slots.size(); ++i) {
      const Slot& s = slots[i];
      if (!s.alive || !s.enabled || s.drifting) continue;
      if (s.kind != BodyKind::staticBody) {
        moving.push_back(i);
        continue;
      }
      for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) grid.add(f, i);
    }
    grid.finish();
    gridDirty.store(false, std::memory_order_release);
  }

  void ensureDrift() const {
    if (!driftDirty.load(std::memory_order_acquire)) return;
    std::lock_guard lock(driftMutex);
    if (!driftDirty.load(std::memory_order_relaxed)) return;
    driftGrid.clear();
    for (std::uint32_t i : drifting) {
      const Slot& s = slots[i];
      if (!s.enabled) continue;
      for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) driftGrid.add(f, i);
    }
    driftGrid.finish();
    driftDirty.store(false, std::memory_order_release);
  }

  // Calls visit(fixture, slot, box) for every moving fixture whose box passes `keep`.
  template <class Keep, class Visit>
  void forMoving(Keep&& keep, Visit&& visit) const {
    for (std::uint32_t index : moving) {
      for (b2Fixture* f = slots[index].body->GetFixtureList(); f; f = f->GetNext()) {
        const b2AABB& box = f->GetAABB(0);
        if (keep(box)) visit(f, index, box);
      }
    }
  }

  Impl() {
    collides.fill(kAllLayers);
    layerNames[0] = "Default";
    layerNames[10] = "Walls";
    world.SetContactFilter(this);
    world.SetAllowSleeping(false);
  }

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    // Triggers are handled by our own overlap pass, which also sees kinematic and static pairs.
    if (a->IsSensor() || b->IsSensor()) return false;
    return layersCollide(slots[slotOf(a)].layer, slots[slotOf(b)].layer);
  }

  bool layersCollide(int a, int b) const { return (collides[a] >> b) & 1u; }

  void checkUnchanging() const {
    if (batchesRunning.load(std::memory_order_acquire) > 0) {
      throw std::logic_error("physics: the world was changed while batched casts run");
    }
  }

  Slot& slot(ColliderId id) {
    if (!isLive(id)) throw std::out_of_range("physics: no such collider (destroyed or never made)");
    return slots[id.index];
  }
  const Slot& slot(ColliderId id) const { return const_cast<Impl*>(this)->slot(id); }
  bool isLive(ColliderId id) const {
    return id.valid() && id.index < slots.size() && slots[id.index].alive &&
           slots[id.index].generation == id.generation;
  }
  ColliderId idOf(std::uint32_t index) const { return {index, slots[index].generation}; }

  std::string_view intern(std::string_view tag) {
    for (const auto& known : tags) {
      if (known == tag) return known;
    }
    return tags.emplace_back(tag);
  }

  static void checkLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
      throw std::invalid_argument(fmt::format("physics: layer {} is outside 0 .. 31", layer));
    }
  }

  TriggerEvent eventOf(TriggerPhase phase, const Pair& pair) const {
    const Slot& t = slots[pair.trigger];
    const Slot& o = slots[pair.other];
    return {phase, idOf(pair.trigger), t.handle, idOf(pair.other), o.handle, o.tag};
  }

  // Ends every contact the collider takes part in, as exits, in pair order.
  void leaveAll(std::uint32_t index) {
    auto touches = [index](const Pair& p) { return p.trigger == index || p.other == index; };
    for (const Pair& p : pairs) {
      if (touches(p)) events.push_back(eventOf(TriggerPhase::exit, p));
    }
    std::erase_if(pairs, touches);
  }

  bool mayTouch(const Slot& a, const Slot& b) const {
    if (a.kind == BodyKind::staticBody && b.kind == BodyKind::staticBody) return false;
    return layersCollide(a.layer, b.layer);
  }

  // Every pair the moving collider makes now, from either side: (it, other) when it is a trigger,
  // (trigger, it) for each trigger it overlaps.
  void findOverlaps(std::uint32_t index) {
    struct Query : b2QueryCallback {
      Impl* impl;
      std::uint32_t self;
      const b2Fixture* fixture;
      bool ReportFixture(b2Fixture* other) override {
        std::uint32_t found = slotOf(other);
        const Slot& a = impl->slots[self];
        const Slot& b = impl->slots[found];
        if (found == self || !(a.trigger || b.trigger) || !impl->mayTouch(a, b)) return true;
        if (b2TestOverlap(fixture->GetShape(), 0, other->GetShape(), 0, fixture->GetBody()->GetTransform(),
                          other->GetBody()->GetTransform())) {
          if (a.trigger) impl->scratchPairs.push_back({self, found});
          if (b.trigger) impl->scratchPairs.push_back({found, self});
        }
        return true;
      }
    };
    b2Body* body = slots[index].body;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      Query query;
      query.impl = this;
      query.self = index;
      query.fixture = f;
      world.QueryAABB(&query, f->GetAABB(0));
    }
  }

  void updateTriggers() {
    // Two static bodies never touch, so every pair has a kinematic or velocity-driven member: looking
    // up the pairs of those few, from both sides, finds every pair there is, however many static
    // colliders (fish, zones, walls) the sea holds or were teleported since the last step.
    scratchPairs.clear();
    for (std::uint32_t index : movers)
      if (slots[index].enabled) findOverlaps(index);
    std::sort(scratchPairs.begin(), scratchPairs.end());
    scratchPairs.erase(std::unique(scratchPairs.begin(), scratchPairs.end()), scratchPairs.end());
    // Both lists are sorted: a merge tells the new, the kept and the ended pairs apart in order.
    std::size_t a = 0, b = 0;
    while (a < pairs.size() || b < scratchPairs.size()) {
      if (b == scratchPairs.size() || (a < pairs.size() && pairs[a] < scratchPairs[b])) {
        events.push_back(eventOf(TriggerPhase::exit, pairs[a++]));
      } else if (a == pairs.size() || scratchPairs[b] < pairs[a]) {
        events.push_back(eventOf(TriggerPhase::enter, scratchPairs[b++]));
      } else {
        events.push_back(eventOf(TriggerPhase::stay, scratchPairs[b++]));
        ++a;
      }
    }
    pairs.swap(scratchPairs);
  }

  void fixedStep() {
    float fastest = 0.0f;
    for (std::uint32_t index : movers) {
      const Slot& s = slots[index];
      if (s.enabled) fastest = std::max(fastest, s.body->GetLinearVelocity().Length());
    }
    int splits =
        std::clamp(static_cast<int>(std::ceil(fastest * kFixedStep / kSafeTranslation)), 1, kMaxSolverSplits);
    for (int i = 0; i < splits; ++i) world.Step(kFixedStep / static_cast<float>(splits), 8, 3);
    updateTriggers();
  }

  bool accepts(std::uint32_t index, LayerMask mask, TriggerQuery triggers) const {
    const Slot& s = slots[index];
    if (!((mask >> s.layer) & 1u)) return false;
    return !(s.trigger && triggers == TriggerQuery::ignore);
  }

  // Casts commands[i] into results[i] on the workers after dependsOn. The world counts as being read
  // from now until the job lets go of its body, which it does even when a job it depends on failed
  // and this one never runs.
  template <class Command, class Cast>
  jobs::JobHandle scheduleCasts(jobs::JobSystem& jobs, std::span<const Command> commands,
                                std::span<RayHit> results, int chunkSize,
                                std::span<const jobs::JobHandle> dependsOn, Cast cast) const {
    checkSizes(commands, results);
    ensureGrid();
    for (const Command& c : commands)
      if (driftMatters(c.mask, c.triggers)) {
        ensureDrift();
        break;
      }
    return jobs.scheduleParallelFor(
        static_cast<int>(commands.size()), chunkSize,
        [commands, results, guard = BatchGuard(batchesRunning), cast](int begin, int end) {
          for (int i = begin; i < end; ++i) results[i] = cast(commands[i]);
        },
        dependsOn);
  }

  RayHit hitOf(std::uint32_t index, float distance, glm::vec2 point, glm::vec2 normal) const {
    return {idOf(index), distance, point, normal, slots[index].trigger, slots[index].handle};
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setLayerName(int layer, std::string_view name) {
  Impl::checkLayer(layer);
  if (name.empty()) throw std::invalid_argument("physics: a layer name must not be empty");
  int known = layerOf(name);
  if (known >= 0 && known != layer) {
    throw std::invalid_argument(fmt::format("physics: layer name \"{}\" is already layer {}", name, known));
  }
  impl_->layerNames[layer] = std::string(name);
}

int PhysicsWorld::layerOf(std::string_view name) const {
  for (int i = 0; i < kLayerCount; ++i) {
    if (!name.empty() && impl_->layerNames[i] == name) return i;
  }
  return -1;
}

std::string_view PhysicsWorld::layerName(int layer) const {
  Impl::checkLayer(layer);
  return impl_->layerNames[layer];
}

LayerMask PhysicsWorld::maskOf(std::initializer_list<std::string_view> names) const {
  LayerMask mask = 0;
  for (std::string_view name : names) {
    int layer = layerOf(name);
    if (layer < 0) throw std::invalid_argument(fmt::format("physics: unknown layer \"{}\"", name));
    mask |= 1u << layer;
  }
  return mask;
}

void PhysicsWorld::setLayersCollide(int layerA, int layerB, bool collide) {
  Impl::checkLayer(layerA);
  Impl::checkLayer(layerB);
  impl_->checkUnchanging();
  auto set = [&](int a, int b) {
    if (collide)
      impl_->collides[a] |= 1u << b;
    else
      impl_->collides[a] &= ~(1u << b);
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // Contacts already made between the two layers are filtered again at the next step.
  for (b2Body* body = impl_->world.GetBodyList(); body; body = body->GetNext()) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
  }
}

ColliderId PhysicsWorld::create(const ColliderDesc& desc) {
  impl_->checkUnchanging();
  Impl::checkLayer(desc.layer);
  bool reused = !impl_->freeSlots.empty();
  std::uint32_t index = reused ? impl_->freeSlots.back() : static_cast<std::uint32_t>(impl_->slots.size());
  if (!reused) impl_->slots.emplace_back();
  b2BodyDef def;
  def.type = bodyType(desc.kind);
  def.position = toB2(desc.position);
  def.angle = desc.angle;
  def.enabled = desc.enabled;
  def.fixedRotation = desc.fixedRotation;
  def.userData.pointer = index;
  b2Body* body = impl_->world.CreateBody(&def);
  Impl::Slot& s = impl_->slots[index];
  // Filled before the fixtures: the contact filter reads the layer as soon as they exist.
  s.body = body;
  s.alive = true;
  s.trigger = desc.isTrigger;
  s.enabled = desc.enabled;
  s.kind = desc.kind;
  s.layer = desc.layer;
  s.tag = impl_->intern(desc.tag);
  s.handle = desc.userHandle;
  try {
    addFixtures(body, desc.shape, desc.isTrigger, index);
  } catch (...) {
    impl_->world.DestroyBody(body);
    s.alive = false;
    s.body = nullptr;
    if (!reused) impl_->slots.pop_back();
    throw;
  }
  if (reused) impl_->freeSlots.pop_back();
  impl_->markDirty();
  ++impl_->liveCount;
  if (desc.kind != BodyKind::staticBody) impl_->movers.push_back(index);
  return impl_->idOf(index);
}

void PhysicsWorld::destroy(ColliderId id) {
  if (!impl_->isLive(id)) return;
  impl_->checkUnchanging();
  impl_->leaveAll(id.index);
  Impl::Slot& s = impl_->slots[id.index];
  if (s.kind != BodyKind::staticBody) std::erase(impl_->movers, id.index);
  if (s.drifting) std::erase(impl_->drifting, id.index);
  impl_->markStaticDirty(s);
  impl_->world.DestroyBody(s.body);
  s = Impl::Slot{};
  s.generation = id.generation + 1;
  impl_->freeSlots.push_back(id.index);
  --impl_->liveCount;
}

bool PhysicsWorld::contains(ColliderId id) const {
  return impl_->isLive(id);
}
std::size_t PhysicsWorld::colliderCount() const {
  return impl_->liveCount;
}

void PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
  Impl::Slot& s = impl_->slot(id);
  impl_->checkUnchanging();
  if (s.enabled == enabled) return;
  if (!enabled) impl_->leaveAll(id.index);
  s.enabled = enabled;
  s.body->SetEnabled(enabled);
  impl_->markStaticDirty(s);
}

bool PhysicsWorld::enabled(ColliderId id) const {
  return impl_->slot(id).enabled;
}

void PhysicsWorld::setTransform(ColliderId id, glm::vec2 position, float angle) {
  Impl::Slot& s = impl_->slot(id);
  impl_->checkUnchanging();
  s.body->SetTransform(toB2(position), angle);
  if (s.kind != BodyKind::staticBody) return;
  if (!s.drifting) {
    // It leaves the grid of what never moved, once.
    s.drifting = true;
    impl_->drifting.push_back(id.index);
    impl_->noteDrifting(s);
    impl_->markDirty();
  }
  impl_->markDriftDirty();
}

glm::vec2 PhysicsWorld::position(ColliderId id) const {
  return toGlm(impl_->slot(id).body->GetPosition());
}
float PhysicsWorld::angle(ColliderId id) const {
  return impl_->slot(id).body->GetAngle();
}

void PhysicsWorld::setVelocity(ColliderId id, glm::vec2 velocity) {
  Impl::Slot& s = impl_->slot(id);
  impl_->checkUnchanging();
  if (s.kind == BodyKind::staticBody)
    throw std::invalid_argument("physics: a static collider has no velocity");
  s.body->SetLinearVelocity(toB2(velocity));
}

glm::vec2 PhysicsWorld::velocity(ColliderId id) const {
  return toGlm(impl_->slot(id).body->GetLinearVelocity());
}

void PhysicsWorld::setShape(ColliderId id, const Shape& shape) {
  Impl::Slot& s = impl_->slot(id);
  impl_->checkUnchanging();
  if (reshapeInPlace(s.body, shape)) {
    impl_->markStaticDirty(s);
    return;
  }
  // Build the new fixtures on a scratch body first, so that bad input leaves the collider as it was.
  b2BodyDef probeDef;
  b2Body* probe = impl_->world.CreateBody(&probeDef);
  probe->SetEnabled(false);
  try {
    addFixtures(probe, shape, s.trigger, id.index);
  } catch (...) {
    impl_->world.DestroyBody(probe);
    throw;
  }
  impl_->world.DestroyBody(probe);
  while (b2Fixture* f = s.body->GetFixtureList()) s.body->DestroyFixture(f);
  addFixtures(s.body, shape, s.trigger, id.index);
  impl_->markStaticDirty(s);
}

void PhysicsWorld::setLayer(ColliderId id, int layer) {
  Impl::checkLayer(layer);
  Impl::Slot& s = impl_->slot(id);
  impl_->checkUnchanging();
  s.layer = layer;
  if (s.drifting) impl_->noteDrifting(s);
  for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

int PhysicsWorld::layer(ColliderId id) const {
  return impl_->slot(id).layer;
}

void PhysicsWorld::setTag(ColliderId id, std::string_view tag) {
  Impl::Slot& s = impl_->slot(id);
  s.tag = impl_->intern(tag);
}

std::string_view PhysicsWorld::tag(ColliderId id) const {
  return impl_->slot(id).tag;
}
std::uint64_t PhysicsWorld::userHandle(ColliderId id) const {
  return impl_->slot(id).handle;
}
bool PhysicsWorld::isTrigger(ColliderId id) const {
  return impl_->slot(id).trigger;
}
BodyKind PhysicsWorld::kind(ColliderId id) const {
  return impl_->slot(id).kind;
}

int PhysicsWorld::step(float dt) {
  impl_->checkUnchanging();
  if (!(dt > 0.0f)) return 0;
  impl_->accumulator += dt;
  // A frame of exactly one fixed step must not lose it to rounding.
  constexpr double kSlack = 1.0e-6;
  int steps = 0;
  while (impl_->accumulator + kSlack >= kFixedStep && steps < kMaxStepsPerCall) {
    impl_->fixedStep();
    impl_->accumulator -= kFixedStep;
    ++steps;
  }
  if (impl_->accumulator + kSlack >= kFixedStep) impl_->accumulator = 0.0;
  return steps;
}

std::span<const TriggerEvent> PhysicsWorld::triggerEvents() const {
  return impl_->events;
}
void PhysicsWorld::clearTriggerEvents() {
  impl_->events.clear();
}

namespace {

bool contains(const b2AABB& box, const b2Vec2& p) {
  return box.lowerBound.x <= p.x && p.x <= box.upperBound.x && box.lowerBound.y <= p.y &&
         p.y <= box.upperBound.y;
}

// Whether the segment of `ray` starts in or crosses the box.
bool reaches(const b2AABB& box, const b2RayCastInput& ray) {
  b2RayCastOutput crossing;
  return contains(box, ray.p1) || box.RayCast(&crossing, ray);
}

// The nearest hit so far; equal distances go to the lower id, whatever order candidates come in.
struct Nearest {
  float fraction = 2.0f;
  std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
  b2Vec2 point{0.0f, 0.0f};
  b2Vec2 normal{0.0f, 0.0f};
  bool improves(float f, std::uint32_t i) const { return f < fraction || (f == fraction && i < index); }
};

}  // namespace

RayHit PhysicsWorld::rayCast(const RayCastCommand& command) const {
  float length = glm::length(command.direction);
  if (!(length > 0.0f) || !(command.maxDistance > 0.0f)) return {};
  glm::vec2 unit = command.direction / length;
  float distance = std::min(command.maxDistance, kMaxCastDistance);
  const Impl& impl = *impl_;
  impl.ensureGrid();
  b2RayCastInput ray;
  ray.p1 = toB2(command.origin);
  ray.p2 = toB2(command.origin + unit * distance);
  ray.maxFraction = 1.0f;
  Nearest best;
  auto consider = [&](b2Fixture* fixture, std::uint32_t index) {
    if (!impl.accepts(index, command.mask, command.triggers)) return;
    b2RayCastInput clipped = ray;
    clipped.maxFraction = std::min(best.fraction, 1.0f);
    b2RayCastOutput out;
    if (fixture->RayCast(&out, clipped, 0) && best.improves(out.fraction, index)) {
      best = {out.fraction, index, ray.p1 + out.fraction * (ray.p2 - ray.p1), out.normal};
    }
  };
  impl.forMoving([&](const b2AABB& box) { return reaches(box, ray); },
                 [&](b2Fixture* f, std::uint32_t index, const b2AABB&) { consider(f, index); });
  impl.grid.walkSegment(ray.p1, ray.p2, &best.fraction,
                        [&](const CastGrid::Item& item) { consider(item.fixture, item.slot); });
  if (impl.driftMatters(command.mask, command.triggers)) {
    impl.ensureDrift();
    impl.driftGrid.walkSegment(ray.p1, ray.p2, &best.fraction,
                               [&](const CastGrid::Item& item) { consider(item.fixture, item.slot); });
  }
  if (best.fraction > 1.0f) return {};
  return impl.hitOf(best.index, best.fraction * distance, toGlm(best.point), toGlm(best.normal));
}

RayHit PhysicsWorld::lineCast(glm::vec2 from, glm::vec2 to, LayerMask mask, TriggerQuery triggers) const {
  return rayCast({from, to - from, glm::length(to - from), mask, triggers});
}

RayHit PhysicsWorld::circleCast(const CircleCastCommand& command) const {
  float length = glm::length(command.direction);
  if (!(length > 0.0f) || !(command.maxDistance > 0.0f) || !(command.radius > 0.0f)) return {};
  glm::vec2 unit = command.direction / length;
  float distance = std::min(command.maxDistance, kMaxCastDistance);
  glm::vec2 end = command.origin + unit * distance;
  const Impl& impl = *impl_;
  impl.ensureGrid();
  b2CircleShape circle;
  circle.m_radius = command.radius;
  b2ShapeCastInput input;
  input.proxyB.Set(&circle, 0);
  input.transformB.Set(toB2(command.origin), 0.0f);
  input.translationB = toB2(end - command.origin);
  b2RayCastInput centre;
  centre.p1 = toB2(command.origin);
  centre.p2 = toB2(end);
  centre.maxFraction = 1.0f;
  b2Vec2 grow(command.radius, command.radius);
  Nearest best;
  auto consider = [&](b2Fixture* fixture, std::uint32_t index, const b2AABB& box) {
    if (!impl.accepts(index, command.mask, command.triggers)) return;
    // Only shapes whose box, grown by the radius, lies across the centre's path need the exact cast.
    b2AABB grown;
    grown.lowerBound = box.lowerBound - grow;
    grown.upperBound = box.upperBound + grow;
    if (!reaches(grown, centre)) return;
    input.proxyA.Set(fixture->GetShape(), 0);
    input.transformA = fixture->GetBody()->GetTransform();
    b2ShapeCastOutput out;
    // A collider that the circle overlaps at its start is not hit; Box2D reports it at fraction 0.
    if (b2ShapeCast(&out, &input) && out.lambda > 0.0f && best.improves(out.lambda, index)) {
      best = {out.lambda, index, out.point, out.normal};
    }
  };
  b2AABB swept;
  swept.lowerBound = toB2(glm::min(command.origin, end)) - grow;
  swept.upperBound = toB2(glm::max(command.origin, end)) + grow;
  impl.forMoving([&](const b2AABB& box) { return b2TestOverlap(box, swept); }, consider);
  // The cells along the circle's path, nearest first, up to the nearest hit so far (a long cast
  // across the sea would otherwise look at every cell of its bounding box).
  impl.grid.walkSweep(centre.p1, centre.p2, command.radius, &best.fraction,
                      [&](const CastGrid::Item& item) { consider(item.fixture, item.slot, item.box); });
  if (impl.driftMatters(command.mask, command.triggers)) {
    impl.ensureDrift();
    impl.driftGrid.walkSweep(centre.p1, centre.p2, command.radius, &best.fraction,
                             [&](const CastGrid::Item& item) { consider(item.fixture, item.slot, item.box); });
  }
  if (best.fraction > 1.0f) return {};
  return impl.hitOf(best.index, best.fraction * distance, toGlm(best.point), toGlm(best.normal));
}

std::size_t PhysicsWorld::overlapCircle(glm::vec2 center, float radius, LayerMask mask, TriggerQuery triggers,
                                        std::vector<ColliderId>& out) const {
  out.clear();
  if (!(radius > 0.0f)) return 0;
  const Impl& impl = *impl_;
  impl.ensureGrid();
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform at;
  at.Set(toB2(center), 0.0f);
  b2AABB box;
  box.lowerBound = toB2(center - glm::vec2(radius));
  box.upperBound = toB2(center + glm::vec2(radius));
  std::vector<std::uint32_t> found;
  auto consider = [&](b2Fixture* fixture, std::uint32_t index, const b2AABB&) {
    if (impl.accepts(index, mask, triggers) &&
        b2TestOverlap(&circle, 0, fixture->GetShape(), 0, at, fixture->GetBody()->GetTransform())) {
      found.push_back(index);
    }
  };
  impl.forMoving([&](const b2AABB& b) { return b2TestOverlap(b, box); }, consider);
  impl.grid.walkBox(box, [&](const CastGrid::Item& item) { consider(item.fixture, item.slot, item.box); });
  if (impl.driftMatters(mask, triggers)) {
    impl.ensureDrift();
    impl.driftGrid.walkBox(box, [&](const CastGrid::Item& item) { consider(item.fixture, item.slot, item.box); });
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (std::uint32_t index : found) out.push_back(impl.idOf(index));
  return out.size();
}

void PhysicsWorld::rayCastBatch(jobs::JobSystem& jobs, std::span<const RayCastCommand> commands,
                                std::span<RayHit> results, int chunkSize) const {
  jobs.wait(scheduleRayCasts(jobs, commands, results, chunkSize));
}

void PhysicsWorld::circleCastBatch(jobs::JobSystem& jobs, std::span<const CircleCastCommand> commands,
                                   std::span<RayHit> results, int chunkSize) const {
  jobs.wait(scheduleCircleCasts(jobs, commands, results, chunkSize));
}

jobs::JobHandle PhysicsWorld::scheduleRayCasts(jobs::JobSystem& jobs,
                                               std::span<const RayCastCommand> commands,
                                               std::span<RayHit> results, int chunkSize,
                                               std::span<const jobs::JobHandle> dependsOn) const {
  return impl_->scheduleCasts(jobs, commands, results, chunkSize, dependsOn,
                              [this](const RayCastCommand& c) { return rayCast(c); });
}

jobs::JobHandle PhysicsWorld::scheduleCircleCasts(jobs::JobSystem& jobs,
                                                  std::span<const CircleCastCommand> commands,
                                                  std::span<RayHit> results, int chunkSize,
                                                  std::span<const jobs::JobHandle> dependsOn) const {
  return impl_->scheduleCasts(jobs, commands, results, chunkSize, dependsOn,
                              [this](const CircleCastCommand& c) { return circleCast(c); });
}

}  // namespace dh::physics
