#pragma once
// Which cached pictures to drop: a least-recently-used order over numbered slots, with a limit on
// how many are held and on how many bytes they take. It holds no pictures itself; the renderer's
// derived pictures and the text cache keep theirs in slots and ask it what to free.
//
// A slot used in the frame being drawn is never offered: its texture may still be waiting in the
// batch. A frame that needs more than the budget on its own goes over it for that frame, and what
// it used goes first once later frames no longer need it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dh::render {

class LruBudget {
 public:
  LruBudget(std::size_t maxEntries, std::size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

  // Takes `slot` in as the most recently used, at `frame`.
  void add(std::uint32_t slot, std::size_t bytes, std::int64_t frame);
  // Marks a held slot as used at `frame` (most recent first).
  void touch(std::uint32_t slot, std::int64_t frame);
  void remove(std::uint32_t slot);

  // The least recently used slot to drop so that the cache fits its limits, or none when it fits
  // (or when everything left was used at `frame`). `extraBytes` makes room for a picture to come.
  [[nodiscard]] std::optional<std::uint32_t> victim(std::int64_t frame, std::size_t extraBytes = 0) const;

  [[nodiscard]] bool holds(std::uint32_t slot) const { return slot < nodes_.size() && nodes_[slot].held; }
  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] std::size_t bytes() const { return bytes_; }
  [[nodiscard]] std::size_t maxEntries() const { return maxEntries_; }
  [[nodiscard]] std::size_t maxBytes() const { return maxBytes_; }

 private:
  static constexpr std::uint32_t none = 0xffffffffu;
  struct Node {
    std::uint32_t newer = none;
    std::uint32_t older = none;
    std::size_t bytes = 0;
    std::int64_t lastUsed = 0;
    bool held = false;
  };
  void unlink(std::uint32_t slot);
  void linkNewest(std::uint32_t slot);

  std::size_t maxEntries_;
  std::size_t maxBytes_;
  std::vector<Node> nodes_;
  std::uint32_t newest_ = none;
  std::uint32_t oldest_ = none;
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace dh::render
