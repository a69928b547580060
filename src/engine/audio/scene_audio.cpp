#include "engine/audio/scene_audio.hpp"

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
  for (Transform* root : graph.roots()) visit(root->object(), true);
  // Parts that were not seen are gone with their objects.
  std::erase_if(sources_, [this](auto& item) {
    if (item.second.seen == frame_) return false;
    mixer_.destroySource(item.second.id);
    return true;
  });
}

void SceneAudio::visit(SceneObject& object, bool active) {
  if (!object.isLive()) return;
  active = active && object.activeSelf();
  for (const auto& p : object.parts()) {
    // By exact type: a cast of every part of every object each frame costs more than the mixing.
    if (const Part& part = *p; typeid(part) != typeid(SoundSource)) continue;
    auto* s = static_cast<SoundSource*>(p.get());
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
    if (made || e.clip != s->clip) {
      e.clip = s->clip;
      mixer_.setClip(e.id, s->clip.empty() ? nullptr : clips_.get(s->clip));
    }
    const bool on = active && s->enabled;
    mixer_.setEnabled(e.id, on);
    mixer_.setVolume(e.id, s->mute ? 0.0f : s->volume);
    mixer_.setPitch(e.id, s->pitch);
    mixer_.setLoop(e.id, s->loop);
    if (s->stopRequested) {
      mixer_.stop(e.id);
      s->stopRequested = false;
    }
    if (on && !e.awoken) {
      e.awoken = true;
      if (s->playOnAwake) mixer_.play(e.id);
    }
    if (s->playRequests > 0) {
      if (on) mixer_.play(e.id);
      s->playRequests = 0;
    }
    s->playing = mixer_.isPlaying(e.id);
  }
  for (Transform* child : object.transform().children()) visit(child->object(), active);
}

}  // namespace dh::audio
