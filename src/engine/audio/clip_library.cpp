/*
 * Loads clips by name and stores each outcome, null included, so a failed file is neither read nor
 * logged again by the same library.
 */
#include "engine/audio/clip_library.hpp"

#include <exception>

#include "engine/core/log.hpp"

namespace dh::audio {

ClipPtr ClipLibrary::get(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  ClipPtr clip;
  try {
    clip = std::make_shared<const AudioClip>(readWav(folder_ / (name + ".wav")));
  } catch (const std::exception& e) {
    log::warning("sound '{}': {}", name, e.what());
  }
  clips_.emplace(name, clip);
  return clip;
}

}  // namespace dh::audio
