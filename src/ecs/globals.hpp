#pragma once
// A world's registry of global variables and events; owns them. The scene finds them by identifier.
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/global.hpp"

namespace dh::ecs {

class Globals {
 public:
  explicit Globals(World& world) : world_(&world) {}
  ~Globals();
  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;

  // Registers a new global; an identifier already taken throws std::invalid_argument.
  template <class G, class... Args>
  G& create(Args&&... args) {
    static_assert(std::is_base_of_v<GlobalBase, G>);
    auto global = std::make_unique<G>(std::forward<Args>(args)...);
    G& ref = *global;
    add(std::move(global));
    return ref;
  }
  GlobalBase& add(std::unique_ptr<GlobalBase> global);

  // By identifier (any case); null when absent.
  [[nodiscard]] GlobalBase* find(std::string_view identifier) const;
  template <class G>
  [[nodiscard]] G* find(std::string_view identifier) const {
    return dynamic_cast<G*>(find(identifier));
  }
  [[nodiscard]] GlobalBase* findByName(std::string_view name) const;
  [[nodiscard]] std::size_t size() const { return all_.size(); }
  [[nodiscard]] World& world() const { return *world_; }

  // The end-of-frame step (World::update calls it): subscribers receive the frame's values, the
  // published state clears, next-frame values become current, changed saved variables are written.
  void endFrame();
  [[nodiscard]] bool delivering() const { return delivering_; }

 private:
  friend class GlobalBase;
  void touch(GlobalBase& global);

  World* world_;
  std::vector<std::unique_ptr<GlobalBase>> all_;
  std::vector<GlobalBase*> touched_;
  std::vector<GlobalBase*> finishing_;  // the globals endFrame is finishing; empty otherwise
  bool delivering_ = false;
};

}  // namespace dh::ecs
