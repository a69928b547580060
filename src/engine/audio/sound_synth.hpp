#pragma once
// The game's sound clips, made by our own code (no recorded or downloaded audio): a seamless engine
// loop and the short effects. `deephaul tools sounds` writes them to content/sounds/.
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace dh::audio {

struct SoundRecipe {
  std::string_view name;  // file stem: content/sounds/<name>.wav
  std::string_view description;
  AudioClip (*make)(int sampleRate);
};

// engine_hum (loops seamlessly), coins, splash, reel, button, buy, income, explosion, level_up.
[[nodiscard]] std::span<const SoundRecipe> gameSounds();

// Writes every clip as <folder>/<name>.wav; returns the files written.
std::vector<std::filesystem::path> writeGameSounds(const std::filesystem::path& folder,
                                                   int sampleRate = 44100);

}  // namespace dh::audio
