#pragma once
// A sound on a scene object. The audio layer starts and stops the clip from `playRequests` and sets
// `playing`; without an audio layer (headless) a one-shot counts as played at once and a loop keeps
// playing until stopped.
#include <string>

#include "engine/scene/part.hpp"

namespace dh {

class SoundSource : public PartOf<SoundSource> {
 public:
  std::string clip;  // clip name, resolved by the audio layer in content/sounds
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  void play() {
    if (!enabled) return;
    ++playRequests;
    playing = loop;
  }
  void stop() {
    stopRequested = true;
    playing = false;
  }
  [[nodiscard]] bool isPlaying() const { return playing; }

  // Written by play()/stop(), consumed by the audio layer.
  int playRequests = 0;
  bool stopRequested = false;
  bool playing = false;
};

}  // namespace dh
