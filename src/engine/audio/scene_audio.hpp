#pragma once
// Plays the scene's SoundSource parts through the mixer: one mixer source per part, made when the
// part is first seen and destroyed when it goes. Every frame it takes the part's play and stop
// requests, sets volume (0 while muted), pitch, loop and enabled (off while the object is inactive),
// starts playOnAwake sources once, and writes back whether the sound is playing.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/clip_library.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/scene/scene_object.hpp"

namespace dh {
class SceneGraph;
class SoundSource;
}  // namespace dh

namespace dh::audio {

class SceneAudio {
 public:
  SceneAudio(Mixer& mixer, ClipLibrary& clips) : mixer_(mixer), clips_(clips) {}
  ~SceneAudio();
  SceneAudio(const SceneAudio&) = delete;
  SceneAudio& operator=(const SceneAudio&) = delete;

  void update(SceneGraph& graph);

  // The mixer source playing a part (tests), or an invalid id.
  [[nodiscard]] SourceId sourceOf(const SoundSource& source) const;
  [[nodiscard]] std::size_t sourceCount() const { return sources_.size(); }

 private:
  struct Entry {
    SourceId id;
    ObjectId object;
    std::string clip;
    std::int64_t seen = 0;
    bool awoken = false;
  };
  void visit(SoundSource& source, bool active);

  Mixer& mixer_;
  ClipLibrary& clips_;
  std::unordered_map<const SoundSource*, Entry> sources_;
  std::int64_t frame_ = 0;
  // The graph's list of sound sources and whether each one's object is active, as of the versions.
  const SceneGraph* following_ = nullptr;
  std::size_t list_ = 0;
  std::uint64_t partsSeen_ = 0, activitySeen_ = 0;
  std::vector<bool> active_;
};

}  // namespace dh::audio
