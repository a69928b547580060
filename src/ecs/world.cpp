/*
 * Runs the entity world: it hands out entity handles, logs component changes, keeps filter
 * membership as bit sets and drives systems frame by frame. Pools change at once, while each
 * change is also logged in changes_; commit() replays that log into the filters, then lets pools
 * release erased slots and makes destroyed indices reusable. The frame loop commits after each
 * system, so the next one sees its changes. A filter built between commits is reconstructed as of
 * the last commit, so it agrees with the older ones.
 */
#include "ecs/world.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "ecs/system_registry.hpp"
#include "fmt/format.h"

namespace dh::ecs {

namespace detail {

// Ids count up from 0 and serve as indices into pools_, so they stay dense. Relaxed order is
// enough because only uniqueness matters.
ComponentId nextComponentId() {
  static std::atomic<ComponentId> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void throwMissingComponent(const char* typeName, std::uint32_t index) {
  throw std::logic_error(fmt::format("entity {} has no component {}", index, typeName));
}

// Index 200 is bit 8 of word 3 (200 >> 6 and 200 & 63), and summary bit 3 then marks word 3 as
// non-empty. Inserting a member again leaves count unchanged.
void FilterData::insert(std::uint32_t index) {
  std::uint32_t w = index >> 6;
  if (w >= words.size()) {
    words.resize(std::max<std::size_t>(w + 1, words.size() * 2), 0);
    summary.resize((words.size() + 63) / 64, 0);
  }
  std::uint64_t bit = std::uint64_t{1} << (index & 63);
  if ((words[w] & bit) != 0) return;
  words[w] |= bit;
  summary[w >> 6] |= std::uint64_t{1} << (w & 63);
  ++count;
}

void FilterData::erase(std::uint32_t index) {
  std::uint32_t w = index >> 6;
  if (w >= words.size()) return;
  std::uint64_t bit = std::uint64_t{1} << (index & 63);
  if ((words[w] & bit) == 0) return;
  words[w] &= ~bit;
  // The summary bit may go only when the word's last member goes; nextWord() relies on a set bit
  // meaning a non-zero word.
  if (words[w] == 0) summary[w >> 6] &= ~(std::uint64_t{1} << (w & 63));
  --count;
}

// Finds the first non-empty word at or after `from`, skipping up to 64 empty words per summary
// entry. For from = 70 it starts in summary[1] with bits 0 to 5 masked off. A `from` past the end
// gives kNone, so callers can pass w + 1 freely.
std::uint32_t FilterData::nextWord(std::uint32_t from) const {
  std::size_t s = from >> 6;
  if (s >= summary.size()) return kNone;
  std::uint64_t bits = summary[s] & (~std::uint64_t{0} << (from & 63));
  while (bits == 0) {
    if (++s >= summary.size()) return kNone;
    bits = summary[s];
  }
  return static_cast<std::uint32_t>((s << 6) + static_cast<std::size_t>(std::countr_zero(bits)));
}

}  // namespace detail

Entity Filter::first() const {
  std::uint32_t w = data_->nextWord(0);
  if (w == detail::FilterData::kNone) return kNullEntity;
  std::uint32_t index = (w << 6) + static_cast<std::uint32_t>(std::countr_zero(data_->words[w]));
  return Entity{index, (*generations_)[index]};
}

// destroy() raises the generation at once, so an old handle stops matching here even while its
// membership bit waits for the next commit.
bool Filter::contains(Entity e) const {
  return e.index < generations_->size() && (*generations_)[e.index] == e.generation &&
         data_->contains(e.index);
}

// The component lists are moved out, so a second build() on the same builder throws. The filter
// points into this world and must not outlive it.
Filter FilterBuilder::build() {
  if (with_.empty()) throw std::invalid_argument("a filter needs at least one component in with<>()");
  const detail::FilterData& data = world_->filterData(std::move(with_), std::move(without_));
  return Filter(&data, &world_->generations_);
}

World::World() : globals_(*this) {}

World::~World() = default;

Entity World::create() {
  std::uint32_t index;
  if (!freeIndices_.empty()) {
    // commit() keeps this list in descending order, so the back is the lowest free index.
    index = freeIndices_.back();
    freeIndices_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(generations_.size());
    generations_.push_back(0);
    alive_.push_back(false);
  }
  alive_[index] = true;
  ++liveCount_;
  return Entity{index, generations_[index]};
}

// A dead or stale handle is ignored, so destroying twice is harmless. Raising the generation
// invalidates existing handles, and the index waits in dyingIndices_ because filters may still
// list it until the commit; reusing it sooner would let a new entity pass for the old member.
void World::destroy(Entity e) {
  if (!isAlive(e)) return;
  for (auto& p : pools_) {
    if (p && p->erase(e.index)) {
      changes_.push_back({e.index, p->id()});
      notePendingRelease(*p);
    }
  }
  alive_[e.index] = false;
  ++generations_[e.index];
  --liveCount_;
  dyingIndices_.push_back(e.index);
}

void World::requireAlive(Entity e) const {
  if (!isAlive(e)) [[unlikely]]
    throw std::logic_error(fmt::format("entity {}:{} is not alive", e.index, e.generation));
}

// Both tables grow together, so commit() can index filtersByComponent_ with the id of any logged
// change.
PoolBase& World::installPool(ComponentId id, std::unique_ptr<PoolBase> pool) {
  if (id >= pools_.size()) {
    pools_.resize(id + 1);
    filtersByComponent_.resize(id + 1);
  }
  pools_[id] = std::move(pool);
  return *pools_[id];
}

void World::notePendingRelease(PoolBase& pool) {
  // The first pending slot of a pool puts it on the list.
  if (pool.slots().size() - pool.size() == 1) pendingRelease_.push_back(&pool);
}

// Tests the pools as they are now, not as of the last commit. A pool that does not exist counts as
// a component nobody has.
bool World::matches(const detail::FilterData& filter, std::uint32_t index) const {
  for (ComponentId c : filter.with) {
    const PoolBase* p = findPool(c);
    if (p == nullptr || !p->has(index)) return false;
  }
  for (ComponentId c : filter.without) {
    const PoolBase* p = findPool(c);
    if (p != nullptr && p->has(index)) return false;
  }
  return true;
}

const detail::FilterData& World::filterData(std::vector<ComponentId> with, std::vector<ComponentId> without) {
  auto normalise = [](std::vector<ComponentId>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  };
  // Sorted lists without duplicates make with<A, B>() and with<B, A>() share one FilterData, and
  // the binary searches below need the order.
  normalise(with);
  normalise(without);
  for (const auto& f : filters_) {
    if (f->with == with && f->without == without) return *f;
  }
  auto data = std::make_unique<detail::FilterData>();
  data->with = std::move(with);
  data->without = std::move(without);
  // The filter holds the content of the last commit, as every other filter does until the next one.
  // Every change since then toggled one component of one entity, so a component pending an odd
  // number of times is held the other way round at the commit.
  std::vector<Change> pending;
  auto concerns = [&](ComponentId c) {
    return std::binary_search(data->with.begin(), data->with.end(), c) ||
           std::binary_search(data->without.begin(), data->without.end(), c);
  };
  for (const Change& change : changes_) {
    if (concerns(change.component)) pending.push_back(change);
  }
  auto byEntity = [](const Change& a, const Change& b) {
    return a.index != b.index ? a.index < b.index : a.component < b.component;
  };
  std::sort(pending.begin(), pending.end(), byEntity);
  // An odd number of pending changes flips the present state: a component held now with one
  // pending change was added since the commit, so it was not held then. With two, say removed and
  // added again, the present state stands.
  auto committedHas = [&](ComponentId c, std::uint32_t index) {
    const PoolBase* p = findPool(c);
    const bool now = p != nullptr && p->has(index);
    const auto [first, last] = std::equal_range(pending.begin(), pending.end(), Change{index, c}, byEntity);
    return ((last - first) % 2 == 0) == now;
  };
  auto committedMatch = [&](std::uint32_t index) {
    for (ComponentId c : data->with)
      if (!committedHas(c, index)) return false;
    for (ComponentId c : data->without)
      if (committedHas(c, index)) return false;
    return true;
  };
  // Candidates: the smallest `with` pool's entities, and those that lost a component since.
  const PoolBase* smallest = nullptr;
  // FilterBuilder::with() creates the pool of each type it names, and build() rejects an empty
  // list, so `smallest` ends up set.
  for (ComponentId c : data->with) {
    const PoolBase* p = findPool(c);
    if (smallest == nullptr || p->size() < smallest->size()) smallest = p;
  }
  for (std::uint32_t index : smallest->slots()) {
    if (index != PoolBase::kNoSlot && committedMatch(index)) data->insert(index);
  }
  // An entity that has lost a `with` component may be gone from the smallest pool's slots, yet it
  // still belonged at the commit.
  for (const Change& change : pending) {
    if (!data->contains(change.index) && committedMatch(change.index)) data->insert(change.index);
  }
  // Listed under excluded components too, since gaining or losing one of those also changes
  // membership. The raw pointers stay valid as filters_ grows because each FilterData is allocated
  // separately.
  for (ComponentId c : data->with) filtersByComponent_[c].push_back(data.get());
  for (ComponentId c : data->without) filtersByComponent_[c].push_back(data.get());
  filters_.push_back(std::move(data));
  return *filters_.back();
}

// Each logged change rechecks the entity's final state instead of applying a step, so repeated
// changes do no harm: after an add and a remove, both entries find membership already right and
// leave the version alone.
void World::commit() {
  if (!changes_.empty()) {
    for (const Change& change : changes_) {
      for (detail::FilterData* f : filtersByComponent_[change.component]) {
        bool member = f->contains(change.index);
        if (matches(*f, change.index) == member) continue;
        if (member) {
          f->erase(change.index);
        } else {
          f->insert(change.index);
        }
        ++f->version;
      }
    }
    changes_.clear();
  }
  for (PoolBase* p : pendingRelease_) p->releasePending();
  pendingRelease_.clear();
  if (!dyingIndices_.empty()) {
    // Reused lowest first, so that a world rebuilt the same way gets the same indices.
    std::sort(dyingIndices_.begin(), dyingIndices_.end(), std::greater<>());
    freeIndices_.insert(freeIndices_.end(), dyingIndices_.begin(), dyingIndices_.end());
    // With 9 and 4 free and 7 and 2 dying, the list becomes 9, 7, 4, 2, and create() takes 2 next.
    std::sort(freeIndices_.begin(), freeIndices_.end(), std::greater<>());
    dyingIndices_.clear();
  }
}

System& World::addSystem(std::string_view name) {
  return addSystem(SystemRegistry::makeSystem(name, *this));
}
System& World::addLateSystem(std::string_view name) {
  return addLateSystem(SystemRegistry::makeSystem(name, *this));
}
Initializer& World::addInitializer(std::string_view name) {
  return addInitializer(SystemRegistry::makeInitializer(name, *this));
}

// Only stores the system, which must not be null; start() or runPhase() wakes it later. The
// returned reference survives growth of the list because the list holds pointers.
System& World::addSystem(std::unique_ptr<System> system) {
  system->world_ = this;
  systems_.push_back(std::move(system));
  return *systems_.back();
}

System& World::addLateSystem(std::unique_ptr<System> system) {
  system->world_ = this;
  lateSystems_.push_back(std::move(system));
  return *lateSystems_.back();
}

Initializer& World::addInitializer(std::unique_ptr<Initializer> initializer) {
  initializer->world_ = this;
  initializers_.push_back(std::move(initializer));
  if (started_) {
    // Added to a running world: it still runs once.
    initializers_.back()->awoken_ = true;
    initializers_.back()->onAwake();
    commit();
  }
  return *initializers_.back();
}

void World::awake(System& system) {
  // Set before onAwake(), so that nothing called from there wakes the system a second time.
  system.awoken_ = true;
  system.onAwake();
  commit();
}

void World::start() {
  if (started_) return;
  started_ = true;
  // Indexed because onAwake() may append to the list. An initializer added that way has already
  // run inside addInitializer(), since started_ is set, and the awoken_ check skips it.
  for (std::size_t i = 0; i < initializers_.size(); ++i) {
    Initializer& init = *initializers_[i];
    if (init.awoken_) continue;
    init.awoken_ = true;
    init.onAwake();
    commit();
  }
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    if (!systems_[i]->awoken_) awake(*systems_[i]);
  }
  for (std::size_t i = 0; i < lateSystems_.size(); ++i) {
    if (!lateSystems_[i]->awoken_) awake(*lateSystems_[i]);
  }
}

void World::runPhase(std::vector<std::unique_ptr<System>>& systems, float deltaTime) {
  // Indexed: a system may add systems while running.
  for (std::size_t i = 0; i < systems.size(); ++i) {
    // The reference stays good if the list grows during onUpdate(). The size is read again on each
    // pass, so a system appended to the running phase is woken and updated in this same frame.
    System& system = *systems[i];
    if (!system.awoken_) awake(system);
    system.onUpdate(deltaTime);
    commit();
  }
}

void World::update(float deltaTime) {
  start();
  // Shows the first system the changes made between frames; the commit after endFrame() does the
  // same for changes made by the globals' subscribers.
  commit();
  runPhase(systems_, deltaTime);
  runPhase(lateSystems_, deltaTime);
  globals_.endFrame();
  commit();
}

}  // namespace dh::ecs
