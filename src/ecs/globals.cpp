/*
 * Registers globals with a world and runs their end-of-frame step. Publishing or changing a global
 * passes through touch(), which lists it once in its registry's touched_; endFrame() then visits
 * just the listed globals, first delivering, then turning the frame, then saving. Published state
 * is mirrored as components on the global's entity, so filters can find it. The detail functions
 * at the end link the GlobalVariable template to the key-value store.
 */
#include "ecs/globals.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "ecs/global_components.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/saved_value.hpp"

namespace dh::ecs {

std::string savedGlobalKey(std::string_view identifier) {
  std::string key(kSavedGlobalKeyPrefix);
  key += identifier;
  return key;
}

bool isGlobalIdentifier(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c));
         });
}

namespace {
std::string normalisedIdentifier(std::string_view text) {
  std::string id(text);
  for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return id;
}
}  // namespace

GlobalBase::GlobalBase(std::string name, std::string_view identifier)
    : name_(std::move(name)), identifier_(normalisedIdentifier(identifier)) {
  // Empty passes, as a global the scene never names. The message uses name_ because the parameter
  // has been moved from.
  if (!identifier.empty() && !isGlobalIdentifier(identifier))
    throw std::invalid_argument("global \"" + name_ + "\": identifier \"" + std::string(identifier) +
                                "\" is not 32 hexadecimal digits");
}

GlobalBase::~GlobalBase() = default;

World* GlobalBase::world() const {
  return owner_ != nullptr ? &owner_->world() : nullptr;
}

std::string GlobalBase::lastText() const {
  std::size_t n = batchSize();
  if (n == 0) throw std::logic_error("global \"" + name_ + "\" was not published this frame");
  // The batch runs oldest first: with three values the last text is textAt(2).
  return textAt(n - 1);
}

std::string GlobalBase::valueText() const {
  throw std::logic_error("global \"" + name_ + "\" is an event and holds no value");
}

// The flag keeps a global from being listed twice in one frame. Without an owner it stays false,
// so add() can still list the global later.
void GlobalBase::touch() {
  if (touched_ || owner_ == nullptr) return;
  touched_ = true;
  owner_->touch(*this);
}

bool GlobalBase::delivering() const {
  return owner_ != nullptr && owner_->delivering();
}

void GlobalBase::markPublished() {
  published_ = true;
  touch();
  // entityPublished_ is separate from published_ because a global can be published before it has
  // an entity. It also stops a global published in consecutive frames from adding its components
  // again.
  if (owner_ == nullptr || entityPublished_) return;
  entityPublished_ = true;
  World& w = owner_->world();
  w.add<GlobalPublishedMarker>(entity_);
  w.add<GlobalLastToStringComponent>(entity_, {this});
  w.add<GlobalValueStackComponent>(entity_, {this});
}

void GlobalBase::finishFrame(bool publishedAgain) {
  if (publishedAgain) {
    markPublished();
    return;
  }
  published_ = false;
  if (owner_ == nullptr || !entityPublished_) return;
  entityPublished_ = false;
  World& w = owner_->world();
  w.remove<GlobalPublishedMarker>(entity_);
  w.remove<GlobalLastToStringComponent>(entity_);
  w.remove<GlobalValueStackComponent>(entity_);
}

Globals::~Globals() = default;

GlobalBase& Globals::add(std::unique_ptr<GlobalBase> global) {
  if (global->owner_ != nullptr)
    throw std::logic_error("global \"" + global->name() + "\" is already registered");
  // Checked before anything is changed, so a refused global leaves no entity or list entry behind.
  if (!global->identifier().empty()) {
    if (const GlobalBase* other = find(global->identifier()))
      throw std::invalid_argument("globals \"" + other->name() + "\" and \"" + global->name() +
                                  "\" share the identifier " + global->identifier());
  }
  GlobalBase& g = *global;
  g.owner_ = this;
  g.entity_ = world_->create();
  world_->add<GlobalComponent>(g.entity_, {&g});
  all_.push_back(std::move(global));
  // Published before it was registered: that state now reaches its entity and the frame's end.
  if (g.published_) {
    g.published_ = false;
    g.markPublished();
  }
  // Values queued or changes made before registration could not be listed then, so the global is
  // listed here.
  g.touch();
  return g;
}

GlobalBase* Globals::find(std::string_view identifier) const {
  // Without this, an empty text would match the first global that has no identifier.
  if (identifier.empty()) return nullptr;
  std::string id = normalisedIdentifier(identifier);
  for (const auto& g : all_) {
    if (g->identifier() == id) return g.get();
  }
  return nullptr;
}

// Names are not checked for duplicates; the earliest registered match wins.
GlobalBase* Globals::findByName(std::string_view name) const {
  for (const auto& g : all_) {
    if (g->name() == name) return g.get();
  }
  return nullptr;
}

void Globals::touch(GlobalBase& global) {
  touched_.push_back(&global);
}

void Globals::endFrame() {
  // While this is set, publishValue() queues instead of appending, so a handler cannot grow the
  // batch whose span it is reading.
  delivering_ = true;
  try {
    // Indexed: a handler may touch more globals; they are delivered too (if they have values now).
    for (std::size_t i = 0; i < touched_.size(); ++i) touched_[i]->deliver();
  } catch (...) {
    delivering_ = false;
    throw;
  }
  delivering_ = false;
  // The two lists trade places every frame, so both keep their storage. A global touched while
  // the frame is finished (a next-frame value set from a handler of finishFrame) lands in touched_
  // for the next frame, as before.
  finishing_.clear();
  finishing_.swap(touched_);
  // Must precede finishFrame(): a global with next-frame values calls touch() there and has to be
  // listed again. Example: nextFrame(5) in frame 1 is swapped into the batch at that frame's end,
  // delivered at the end of frame 2, then cleared.
  for (GlobalBase* g : finishing_) g->touched_ = false;
  for (GlobalBase* g : finishing_) g->finishFrame(g->turnFrame());
  for (GlobalBase* g : finishing_) g->save();
  finishing_.clear();
}

namespace detail {

// An empty result makes the variable keep its initial value.
std::optional<StoreValue> readSavedValue(std::string_view key) {
  return store().value(key);
}

void writeSavedText(std::string_view key, std::string_view text) {
  store().setString(key, text);
}

void keepUnreadableValue(std::string_view key, std::string_view globalName, const StoreValue& original,
                         std::string_view reason) {
  saved::keepAside(key, original, reason, globalName);
}

}  // namespace detail

}  // namespace dh::ecs
