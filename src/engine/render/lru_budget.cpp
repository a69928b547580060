/*
 * Keeps the order of use as a doubly linked list threaded through nodes_ by slot number, so taking
 * in, touching and removing a slot relink its neighbours without a search. The entry and byte
 * totals change along with the links. Asking for a victim changes nothing: the caller must remove
 * that slot before asking again, or it gets the same one.
 */
#include "engine/render/lru_budget.hpp"

namespace dh::render {

void LruBudget::add(std::uint32_t slot, std::size_t bytes, std::int64_t frame) {
  // Drops the old links and bytes first, so a slot added twice is counted once.
  if (holds(slot)) remove(slot);
  if (slot >= nodes_.size()) nodes_.resize(static_cast<std::size_t>(slot) + 1);
  Node& n = nodes_[slot];
  n.bytes = bytes;
  n.lastUsed = frame;
  n.held = true;
  linkNewest(slot);
  ++count_;
  bytes_ += bytes;
}

void LruBudget::touch(std::uint32_t slot, std::int64_t frame) {
  if (!holds(slot)) return;
  nodes_[slot].lastUsed = frame;
  if (newest_ == slot) return;
  unlink(slot);
  linkNewest(slot);
}

void LruBudget::remove(std::uint32_t slot) {
  if (!holds(slot)) return;
  unlink(slot);
  Node& n = nodes_[slot];
  --count_;
  bytes_ -= n.bytes;
  n = Node{};
}

std::optional<std::uint32_t> LruBudget::victim(std::int64_t frame, std::size_t extraBytes) const {
  if (oldest_ == none) return std::nullopt;
  // With a limit of 100 bytes and 90 held, 20 extra makes 110, which is over.
  const bool over = count_ + (extraBytes > 0 ? 1 : 0) > maxEntries_ || bytes_ + extraBytes > maxBytes_;
  if (!over || nodes_[oldest_].lastUsed >= frame) return std::nullopt;
  return oldest_;
}

void LruBudget::unlink(std::uint32_t slot) {
  Node& n = nodes_[slot];
  if (n.newer != none) nodes_[n.newer].older = n.older;
  else newest_ = n.older;
  if (n.older != none) nodes_[n.older].newer = n.newer;
  else oldest_ = n.newer;
  n.newer = n.older = none;
}

void LruBudget::linkNewest(std::uint32_t slot) {
  Node& n = nodes_[slot];
  n.newer = none;
  n.older = newest_;
  if (newest_ != none) nodes_[newest_].newer = slot;
  newest_ = slot;
  if (oldest_ == none) oldest_ = slot;
}

}  // namespace dh::render
