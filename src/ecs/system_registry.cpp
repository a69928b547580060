/*
 * Keeps one table from names to factories for systems and initializers, so that a world can build
 * either from a name found in data. Registration fills the table; the two make functions look a
 * name up, check its kind and run its factory. A name must be registered before it is asked for,
 * since an unknown one throws.
 */
#include "ecs/system_registry.hpp"

#include <map>
#include <stdexcept>

namespace dh::ecs {

namespace {
// Built on first use, so registration during static initialisation finds a ready map. Being a
// template lets this helper work with the private Entry type, and std::less<> lets a string_view
// search without building a string.
template <class Entry>
std::map<std::string, Entry, std::less<>>& table() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}
}  // namespace

void SystemRegistry::addEntry(std::string name, Entry entry) {
  auto& entries = table<Entry>();
  auto it = entries.find(name);
  if (it != entries.end()) {
    if (it->second.type == entry.type) return;
    throw std::invalid_argument("the name \"" + name +
                                "\" is already taken by another system or initializer");
  }
  entries.emplace(std::move(name), std::move(entry));
}

bool SystemRegistry::contains(std::string_view name) {
  auto& entries = table<Entry>();
  return entries.find(name) != entries.end();
}

std::vector<std::string> SystemRegistry::names() {
  std::vector<std::string> result;
  for (const auto& [name, entry] : table<Entry>()) result.push_back(name);
  return result;
}

std::unique_ptr<System> SystemRegistry::makeSystem(std::string_view name, World& world) {
  auto& entries = table<Entry>();
  auto it = entries.find(name);
  if (it == entries.end()) throw std::invalid_argument("unknown system \"" + std::string(name) + "\"");
  // An initializer's entry has an empty makeSystem, and calling that would throw
  // std::bad_function_call instead.
  if (it->second.kind != Kind::system)
    throw std::invalid_argument("\"" + std::string(name) + "\" is an initializer, not a system");
  return it->second.makeSystem(world);
}

std::unique_ptr<Initializer> SystemRegistry::makeInitializer(std::string_view name, World& world) {
  auto& entries = table<Entry>();
  auto it = entries.find(name);
  if (it == entries.end()) throw std::invalid_argument("unknown initializer \"" + std::string(name) + "\"");
  if (it->second.kind != Kind::initializer)
    throw std::invalid_argument("\"" + std::string(name) + "\" is a system, not an initializer");
  return it->second.makeInitializer(world);
}

}  // namespace dh::ecs
