#pragma once
// The sound card, fed by a Mixer from SDL's audio thread. When no device can be opened (headless
// machines, no sound server) or a silent run is asked for, the game plays on without sound: the
// mixer still keeps every source's state, nothing is heard.
#include <string>

#include "engine/audio/mixer.hpp"

namespace dh::audio {

class AudioDevice {
 public:
  // `silent`: do not even try (tests, the headless runner).
  AudioDevice(Mixer& mixer, bool silent);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  [[nodiscard]] bool audible() const { return device_ != 0; }
  [[nodiscard]] const std::string& status() const { return status_; }

 private:
  Mixer& mixer_;
  unsigned device_ = 0;
  bool started_ = false;
  std::string status_;
};

}  // namespace dh::audio
