#pragma once
// Names of system and initializer types, so that the scene (data) can list them by name:
//   SystemRegistry::add<FishingSystem>("FishingSystem");  // once, at start-up
//   world.addSystem("FishingSystem");                      // while building the world
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "ecs/system.hpp"

namespace dh::ecs {

class SystemRegistry {
 public:
  enum class Kind { system, initializer };

  // Registers T (a System or an Initializer) under `name`. Registering the same type again under
  // the same name is harmless; another type under a taken name throws std::invalid_argument.
  template <class T>
  static void add(std::string name);

  [[nodiscard]] static bool contains(std::string_view name);
  [[nodiscard]] static std::vector<std::string> names();
  // Build a registered type; an unknown name, or a name of the other kind, throws
  // std::invalid_argument naming it.
  [[nodiscard]] static std::unique_ptr<System> makeSystem(std::string_view name, World& world);
  [[nodiscard]] static std::unique_ptr<Initializer> makeInitializer(std::string_view name, World& world);

 private:
  struct Entry {
    Kind kind;
    std::type_index type;
    std::function<std::unique_ptr<System>(World&)> makeSystem;
    std::function<std::unique_ptr<Initializer>(World&)> makeInitializer;
  };
  static void addEntry(std::string name, Entry entry);

  template <class T, class Base>
  static std::unique_ptr<Base> make(World& world) {
    if constexpr (std::is_constructible_v<T, World&>) {
      return std::make_unique<T>(world);
    } else {
      return std::make_unique<T>();
    }
  }
};

template <class T>
void SystemRegistry::add(std::string name) {
  static_assert(std::is_base_of_v<System, T> || std::is_base_of_v<Initializer, T>,
                "only systems and initializers are registered");
  if constexpr (std::is_base_of_v<System, T>) {
    addEntry(std::move(name), Entry{Kind::system, typeid(T), &make<T, System>, {}});
  } else {
    addEntry(std::move(name), Entry{Kind::initializer, typeid(T), {}, &make<T, Initializer>});
  }
}

}  // namespace dh::ecs
