#pragma once
// The world: entities, their components, filters, systems and globals.
//
// Component data changes at once: add() stores the value (readable and writable right away),
// remove() and destroy() hide it at once (has() false, isAlive() false). Filters only see those
// changes at the next commit(); until then a reference to a component stays valid. The system runner
// commits after every system, so one system's structural changes are seen by the next; a system that
// needs them sooner calls commit() itself.
//
// The frame (update): every ordinary system in order, then every late system, each followed by a
// commit; then the globals' end-of-frame step, then a final commit.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/component_pool.hpp"
#include "ecs/entity.hpp"
#include "ecs/filter.hpp"
#include "ecs/globals.hpp"
#include "ecs/provider.hpp"
#include "ecs/system.hpp"

namespace dh::ecs {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- entities and components ---
  [[nodiscard]] Entity create();
  // The entity dies at once; its index is reused only after the next commit.
  void destroy(Entity e);
  [[nodiscard]] bool isAlive(Entity e) const {
    return e.index < generations_.size() && generations_[e.index] == e.generation && alive_[e.index];
  }
  [[nodiscard]] std::size_t entityCount() const { return liveCount_; }

  // Adds, or replaces the value of, the component T. Throws std::logic_error for a dead entity.
  template <class T>
  T& add(Entity e, T value = T{}) {
    requireAlive(e);
    Pool<T>& p = pool<T>();
    if (!p.has(e.index)) changes_.push_back({e.index, p.id()});
    return p.emplace(e.index, std::move(value));
  }
  template <class T>
  [[nodiscard]] T* tryGet(Entity e) {
    return isAlive(e) ? pool<T>().tryGet(e.index) : nullptr;
  }
  // A missing component (or a dead entity) is a programming error: throws std::logic_error.
  template <class T>
  [[nodiscard]] T& get(Entity e) {
    requireAlive(e);
    return pool<T>().get(e.index);
  }
  template <class T>
  [[nodiscard]] bool has(Entity e) const {
    if (!isAlive(e)) return false;
    const PoolBase* p = findPool(componentId<T>());
    return p != nullptr && p->has(e.index);
  }
  // Returns whether the entity had T.
  template <class T>
  bool remove(Entity e) {
    if (!isAlive(e)) return false;
    Pool<T>& p = pool<T>();
    if (!p.erase(e.index)) return false;
    changes_.push_back({e.index, p.id()});
    notePendingRelease(p);
    return true;
  }

  // Direct access to one component type's storage for hot loops (indices are Entity::index).
  template <class T>
  [[nodiscard]] Pool<T>& pool() {
    ComponentId id = componentId<T>();
    if (id < pools_.size() && pools_[id]) [[likely]]
      return static_cast<Pool<T>&>(*pools_[id]);
    return static_cast<Pool<T>&>(installPool(id, std::make_unique<Pool<T>>()));
  }

  // Calls fn(Entity, Ts&...) for every member of `filter`, in filter order, that has all of Ts when
  // it is reached (a member whose component was removed since the last commit is skipped). The fast
  // way to run over many entities: the pools are looked up once. fn may add and remove other
  // components and destroy entities, but must neither add Ts nor commit.
  template <class... Ts, class F>
  void each(const Filter& filter, F&& fn) {
    const detail::FilterData& data = *filter.data_;
    auto inWith = [&](ComponentId id) {
      return std::find(data.with.begin(), data.with.end(), id) != data.with.end();
    };
    // Members had every `with` component at the last commit, and sparse tables never shrink.
    if ((... && inWith(componentId<Ts>()))) {
      eachMember<true, Ts...>(data, fn);
    } else {
      eachMember<false, Ts...>(data, fn);
    }
  }

  // --- filters ---
  [[nodiscard]] FilterBuilder filter() { return FilterBuilder(*this); }
  // Makes every structural change since the last commit visible to the filters.
  void commit();

  // --- systems ---
  // By registered name (SystemRegistry); unknown names throw std::invalid_argument.
  System& addSystem(std::string_view name);
  System& addLateSystem(std::string_view name);
  Initializer& addInitializer(std::string_view name);
  System& addSystem(std::unique_ptr<System> system);
  System& addLateSystem(std::unique_ptr<System> system);
  Initializer& addInitializer(std::unique_ptr<Initializer> initializer);
  template <class T, class... Args>
  T& addSystem(Args&&... args) {
    return static_cast<T&>(addSystem(make<T>(std::forward<Args>(args)...)));
  }
  template <class T, class... Args>
  T& addLateSystem(Args&&... args) {
    return static_cast<T&>(addLateSystem(make<T>(std::forward<Args>(args)...)));
  }
  template <class T, class... Args>
  T& addInitializer(Args&&... args) {
    return static_cast<T&>(addInitializer(make<T>(std::forward<Args>(args)...)));
  }

  // Initializers (in order), then the awake step of every system (ordinary, then late); a commit
  // after each. Runs once; update() calls it if nobody did.
  void start();
  [[nodiscard]] bool started() const { return started_; }
  // One frame. A system added after start wakes up before its first update.
  void update(float deltaTime);

  // --- globals ---
  [[nodiscard]] Globals& globals() { return globals_; }

 private:
  friend class FilterBuilder;
  struct Change {
    std::uint32_t index;
    ComponentId component;
  };

  template <class T, class... Args>
  std::unique_ptr<T> make(Args&&... args) {
    if constexpr (sizeof...(Args) == 0 && std::is_constructible_v<T, World&>) {
      return std::make_unique<T>(*this);
    } else {
      return std::make_unique<T>(std::forward<Args>(args)...);
    }
  }
  template <bool kCovered, class... Ts, class F>
  void eachMember(const detail::FilterData& data, F& fn) {
    std::tuple<typename Pool<Ts>::View...> views{pool<Ts>().view()...};
    // Word by word over the membership bits; each word is read when it is reached.
    for (std::uint32_t w = data.nextWord(0); w != detail::FilterData::kNone; w = data.nextWord(w + 1)) {
      std::uint64_t bits = data.words[w];
      if (bits == ~std::uint64_t{0}) bits = eachRun(views, w << 6, fn, std::index_sequence_for<Ts...>{});
      while (bits != 0) {
        std::uint32_t index = (w << 6) + static_cast<std::uint32_t>(std::countr_zero(bits));
        bits &= bits - 1;
        std::tuple<Ts*...> found = std::apply(
            [&](auto&... v) {
              if constexpr (kCovered) {
                return std::tuple<Ts*...>{v.findCovered(index)...};
              } else {
                return std::tuple<Ts*...>{v.find(index)...};
              }
            },
            views);
        if (std::apply([](auto*... p) { return (... && (p != nullptr)); }, found)) {
          // Read per entity: fn may create entities, which can move the table.
          std::apply([&](auto*... p) { fn(Entity{index, generations_[index]}, *p...); }, found);
        }
      }
    }
  }
  // A full word of 64 members whose components all lie in consecutive slots is walked page by page,
  // without a lookup per entity. Returns the members still to visit one by one: all 64 when the slots
  // are not consecutive, the rest of the word when fn removed one of the components on the way (the
  // remaining members must then be checked), none when done.
  template <class... Vs, class F, std::size_t... Is>
  std::uint64_t eachRun(const std::tuple<Vs...>& views, std::uint32_t first, F& fn,
                        std::index_sequence<Is...>) {
    constexpr std::uint32_t kRun = 64;
    const std::uint32_t slots[] = {std::get<Is>(views).consecutiveSlots(first, kRun)...};
    if ((... || (slots[Is] == PoolBase::kNoSlot))) return ~std::uint64_t{0};
    for (std::uint32_t done = 0; done < kRun;) {
      std::uint32_t n = std::min({kRun - done, std::get<Is>(views).slotsLeftInPage(slots[Is] + done)...});
      const std::tuple<decltype(std::get<Is>(views).atSlot(0))...> at{
          std::get<Is>(views).atSlot(slots[Is] + done)...};
      for (std::uint32_t i = 0; i < n; ++i) {
        if (!(... && std::get<Is>(views).unchanged())) [[unlikely]]
          return ~std::uint64_t{0} << (done + i);
        std::uint32_t index = first + done + i;
        fn(Entity{index, generations_[index]}, *stride(std::get<Is>(at), i)...);
      }
      done += n;
    }
    return 0;
  }
  // Element i of a page stretch; every entity shares a marker's one value.
  template <class T>
  static T* stride(T* at, std::uint32_t i) {
    if constexpr (std::is_empty_v<T>) {
      return at;
    } else {
      return at + i;
    }
  }
  void requireAlive(Entity e) const;
  [[nodiscard]] const PoolBase* findPool(ComponentId id) const {
    return id < pools_.size() ? pools_[id].get() : nullptr;
  }
  PoolBase& installPool(ComponentId id, std::unique_ptr<PoolBase> pool);
  void notePendingRelease(PoolBase& pool);
  [[nodiscard]] bool matches(const detail::FilterData& filter, std::uint32_t index) const;
  const detail::FilterData& filterData(std::vector<ComponentId> with, std::vector<ComponentId> without);
  void awake(System& system);
  void runPhase(std::vector<std::unique_ptr<System>>& systems, float deltaTime);

  std::vector<std::uint32_t> generations_;
  std::vector<bool> alive_;
  std::vector<std::uint32_t> freeIndices_;
  std::vector<std::uint32_t> dyingIndices_;  // destroyed since the last commit
  std::size_t liveCount_ = 0;

  std::vector<std::unique_ptr<PoolBase>> pools_;
  std::vector<PoolBase*> pendingRelease_;
  std::vector<Change> changes_;

  std::vector<std::unique_ptr<detail::FilterData>> filters_;
  std::vector<std::vector<detail::FilterData*>> filtersByComponent_;

  // Before the systems, so that systems (which keep globals and subscriptions) go first.
  Globals globals_;

  std::vector<std::unique_ptr<Initializer>> initializers_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::unique_ptr<System>> lateSystems_;
  bool started_ = false;
};

template <class... Ts>
FilterBuilder& FilterBuilder::with() {
  (with_.push_back(world_->pool<Ts>().id()), ...);
  return *this;
}

template <class... Ts>
FilterBuilder& FilterBuilder::without() {
  (without_.push_back(world_->pool<Ts>().id()), ...);
  return *this;
}

template <class T>
void ComponentProvider<T>::provide(World& world, Entity entity) {
  world.add<T>(entity, component);
}

}  // namespace dh::ecs
