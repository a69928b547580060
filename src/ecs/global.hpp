#pragma once
// What every global variable and global event shares: a name, a 32-hex-digit identifier (how the
// scene refers to it), the "published this frame" state and its entity. Globals live in a world's
// registry (World::globals()); the world's end-of-frame step delivers the frame's values to the
// subscribers, clears the published state, makes the next-frame values current and saves.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "ecs/entity.hpp"

namespace dh::ecs {

class Globals;
class World;

namespace detail {
struct SubscriptionSlot {
  virtual ~SubscriptionSlot() = default;
  bool active = true;
};
}  // namespace detail

// Ends its subscription when disposed or destroyed (move-only).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::weak_ptr<detail::SubscriptionSlot> slot) : slot_(std::move(slot)) {}
  Subscription(Subscription&& other) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      dispose();
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { dispose(); }

  void dispose() {
    if (auto slot = slot_.lock()) slot->active = false;
    slot_.reset();
  }
  [[nodiscard]] bool active() const {
    auto slot = slot_.lock();
    return slot && slot->active;
  }

 private:
  std::weak_ptr<detail::SubscriptionSlot> slot_;
};

// Saved globals are stored under this prefix followed by their identifier.
inline constexpr std::string_view kSavedGlobalKeyPrefix = "GV_";
[[nodiscard]] std::string savedGlobalKey(std::string_view identifier);
// Whether `text` is 32 hexadecimal digits.
[[nodiscard]] bool isGlobalIdentifier(std::string_view text);

class GlobalBase {
 public:
  // `identifier` is 32 hex digits (kept in lower case) or empty for a global the scene never names
  // (not findable, not savable); anything else throws std::invalid_argument naming the global.
  GlobalBase(std::string name, std::string_view identifier);
  virtual ~GlobalBase();
  GlobalBase(const GlobalBase&) = delete;
  GlobalBase& operator=(const GlobalBase&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::string& identifier() const { return identifier_; }
  // The global's entity in its world (null before the global is registered).
  [[nodiscard]] Entity entity() const { return entity_; }
  [[nodiscard]] World* world() const;

  // Published (a variable: changed) in the current frame.
  [[nodiscard]] bool isPublished() const { return published_; }
  // The values published in the current frame, oldest first, as texts.
  [[nodiscard]] virtual std::size_t batchSize() const = 0;
  [[nodiscard]] virtual std::string textAt(std::size_t i) const = 0;
  // Text form of the last value published this frame; throws std::logic_error when not published.
  [[nodiscard]] std::string lastText() const;
  [[nodiscard]] virtual std::type_index valueType() const = 0;

  // Variables hold a value between frames; events do not.
  [[nodiscard]] virtual bool holdsValue() const { return false; }
  // Text form of a variable's current value; throws std::logic_error for an event.
  [[nodiscard]] virtual std::string valueText() const;

 protected:
  // The frame's first publication: sets the flag, gives the entity its published components.
  void markPublished();
  // Something will need the end-of-frame step (a next-frame value, a change to save).
  void touch();
  // While the world delivers the frame's values to subscribers, publishing "now" means next frame.
  [[nodiscard]] bool delivering() const;

 private:
  friend class Globals;
  virtual void deliver() = 0;
  // Clears the frame's values and makes the next-frame ones current; returns whether any were.
  virtual bool turnFrame() = 0;
  virtual void save() {}
  void finishFrame(bool publishedAgain);

  std::string name_;
  std::string identifier_;
  Globals* owner_ = nullptr;
  Entity entity_;
  bool published_ = false;
  bool touched_ = false;
  bool entityPublished_ = false;
};

}  // namespace dh::ecs
