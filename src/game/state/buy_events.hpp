#pragma once
// The events that announce a bought stat or item. Their payloads are never saved.
#include "ecs/global_event.hpp"
#include "game/state/stat_types.hpp"

namespace dh::game {

template <class T>
class UnsavedPayloadEvent : public ecs::GlobalEvent<T> {
 public:
  using ecs::GlobalEvent<T>::GlobalEvent;
  [[nodiscard]] std::string toText(const T&) const override { throw ecs::NotImplementedError(); }
  [[nodiscard]] T fromText(std::string_view) const override { throw ecs::NotImplementedError(); }
};

class BuyStatEventEnum : public UnsavedPayloadEvent<buy_types::StatType> {
 public:
  using StatType = buy_types::StatType;
  using UnsavedPayloadEvent::UnsavedPayloadEvent;
};

class BuyItemEventEnum : public UnsavedPayloadEvent<buy_types::ItemType> {
 public:
  using ItemType = buy_types::ItemType;
  using UnsavedPayloadEvent::UnsavedPayloadEvent;
};

}  // namespace dh::game
