/*
 * Keeps animator parameters in a plain list searched by hashed id: setters reach an entry through
 * at(), which adds a missing one, while getters use find() and read a missing one as zero or
 * false.
 */
#include "engine/scene/animator.hpp"

namespace dh {

int Animator::stringToHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    // Without the cast, a char above 127 could be sign-extended and flip the upper bits of the
    // hash.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

const Animator::Parameter* Animator::find(int id) const {
  for (const Parameter& p : parameters)
    if (p.id == id) return &p;
  return nullptr;
}

// An existing entry keeps its first name and type. Use the returned reference at once: adding
// another parameter may move the vector's storage.
Animator::Parameter& Animator::at(int id, std::string_view name, ParameterType type) {
  for (Parameter& p : parameters)
    if (p.id == id) return p;
  Parameter& p = parameters.emplace_back();
  p.id = id;
  p.name = std::string(name);
  p.type = type;
  return p;
}

float Animator::getFloat(int id) const {
  const Parameter* p = find(id);
  return p != nullptr ? p->floatValue : 0.0f;
}
int Animator::getInt(int id) const {
  const Parameter* p = find(id);
  return p != nullptr ? p->intValue : 0;
}
bool Animator::getBool(int id) const {
  const Parameter* p = find(id);
  return p != nullptr && p->boolValue;
}

void Animator::resetTrigger(int id) {
  for (Parameter& p : parameters)
    if (p.id == id && p.type == ParameterType::trigger) p.boolValue = false;
}

bool Animator::consumeTrigger(int id) {
  for (Parameter& p : parameters)
    if (p.id == id && p.type == ParameterType::trigger && p.boolValue) {
      p.boolValue = false;
      return true;
    }
  return false;
}

void Animator::consumeAllTriggers() {
  for (Parameter& p : parameters)
    if (p.type == ParameterType::trigger) p.boolValue = false;
}

}  // namespace dh
