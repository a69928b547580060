/*
 * Copies the state of the scene's SoundSource parts into mixer sources on each update and writes
 * back whether they play. update() refreshes the cached activity when the graph changed, visits
 * every tracked part, then destroys the mixer sources of parts it no longer saw. visit() must set
 * the clip and the enabled flag before it plays, because the mixer ignores play() without them.
 */
#include "engine/audio/scene_audio.hpp"

#include <span>
#include <typeinfo>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/sound_source.hpp"

namespace dh::audio {

SceneAudio::~SceneAudio() {
  for (auto& [part, entry] : sources_) mixer_.destroySource(entry.id);
}

SourceId SceneAudio::sourceOf(const SoundSource& source) const {
  const auto it = sources_.find(&source);
  return it != sources_.end() ? it->second.id : SourceId{};
}

void SceneAudio::update(SceneGraph& graph) {
  ++frame_;
  if (following_ != &graph) {
    following_ = &graph;
    list_ = graph.trackParts(typeid(SoundSource));
    partsSeen_ = 0;
  }
  const std::span<Part* const> sources = graph.trackedParts(list_);
  const bool partsChanged = graph.partsVersion() != partsSeen_;
  if (partsChanged || graph.activityVersion() != activitySeen_) {
    // Activity is asked again only after a change (of parts, of an object's activity or parent).
    partsSeen_ = graph.partsVersion();
    activitySeen_ = graph.activityVersion();
    // active_ runs parallel to the tracked parts, so its indices hold only until the parts change.
    active_.resize(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) active_[i] = sources[i]->object().activeInHierarchy();
  }
  for (std::size_t i = 0; i < sources.size(); ++i) visit(*static_cast<SoundSource*>(sources[i]), active_[i]);
  // Parts that were not seen are gone with their objects (only a change of parts can lose one).
  if (partsChanged)
    std::erase_if(sources_, [this](auto& item) {
      if (item.second.seen == frame_) return false;
      mixer_.destroySource(item.second.id);
      return true;
    });
}

void SceneAudio::visit(SoundSource& source, bool active) {
  SceneObject& object = source.object();
  SoundSource* s = &source;
  auto [it, made] = sources_.try_emplace(s);
  Entry& e = it->second;
  if (!made && e.object != object.id()) {
    // Another part at the address of one that went: start over.
    mixer_.destroySource(e.id);
    e = Entry{};
    made = true;
  }
  if (made) {
    e.id = mixer_.createSource();
    e.object = object.id();
  }
  e.seen = frame_;
  // Only a changed name reaches setClip(), which stops the voice; calling it each frame would cut
  // every sound off.
  if (made || e.clip != s->clip) {
    e.clip = s->clip;
    mixer_.setClip(e.id, s->clip.empty() ? nullptr : clips_.get(s->clip));
  }
  const bool on = active && s->enabled;
  mixer_.setEnabled(e.id, on);
  mixer_.setVolume(e.id, s->mute ? 0.0f : s->volume);
  mixer_.setPitch(e.id, s->pitch);
  mixer_.setLoop(e.id, s->loop);
  // Stop is handled before play, so a frame with both requests restarts the clip.
  if (s->stopRequested) {
    mixer_.stop(e.id);
    s->stopRequested = false;
  }
  if (on && !e.awoken) {
    e.awoken = true;
    if (s->playOnAwake) mixer_.play(e.id);
  }
  // Several requests in one frame start the clip once, and requests made while the source is off
  // are dropped, not kept for later.
  if (s->playRequests > 0) {
    if (on) mixer_.play(e.id);
    s->playRequests = 0;
  }
  s->playing = mixer_.isPlaying(e.id);
}

}  // namespace dh::audio
