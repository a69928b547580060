#pragma once
// Clips by name ("coins", "engine_hum"), loaded from the content's sounds folder on first use and
// shared by every source that plays them.
#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_clip.hpp"

namespace dh::audio {

class ClipLibrary {
 public:
  explicit ClipLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // nullptr (logged once) when the file is missing or unreadable; the game plays on silently.
  [[nodiscard]] ClipPtr get(const std::string& name);

 private:
  std::filesystem::path folder_;
  std::unordered_map<std::string, ClipPtr> clips_;
};

}  // namespace dh::audio
