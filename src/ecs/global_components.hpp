#pragma once
// The components of a global's entity. Every global's entity has GlobalComponent; while the global
// is published in the current frame it also has GlobalPublishedMarker, GlobalLastToStringComponent
// (text form of the last published value) and GlobalValueStackComponent (the frame's values). The
// texts are made when asked for, so a global whose type has no text form only fails if someone asks.
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

#include "ecs/global_event.hpp"

namespace dh::ecs {

struct GlobalComponent {
  GlobalBase* global = nullptr;
};

struct GlobalPublishedMarker {};

struct GlobalLastToStringComponent {
  const GlobalBase* global = nullptr;

  [[nodiscard]] std::string operator()() const { return global->lastText(); }
};

struct GlobalValueStackComponent {
  const GlobalBase* global = nullptr;

  [[nodiscard]] std::size_t size() const { return global->batchSize(); }
  [[nodiscard]] std::string textAt(std::size_t i) const { return global->textAt(i); }
  // The typed values, oldest first (the top of the stack is back()); throws std::logic_error when
  // the global's values are not of type T.
  template <class T>
  [[nodiscard]] std::span<const T> values() const {
    auto* typed = dynamic_cast<const TypedGlobal<T>*>(global);
    if (typed == nullptr) throw std::logic_error("global \"" + global->name() + "\" holds another type");
    return typed->batch();
  }
};

}  // namespace dh::ecs
