#pragma once
// A sound clip in memory: float samples in -1..1, interleaved when stereo.
#include <filesystem>
#include <memory>
#include <vector>

namespace dh::audio {

struct AudioClip {
  int sampleRate = 44100;
  int channels = 1;  // 1 or 2
  std::vector<float> samples;

  [[nodiscard]] std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  [[nodiscard]] double seconds() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
  }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// 16-bit PCM WAV. Reading also takes 8-bit, 24-bit, 32-bit and float PCM, mono or stereo; both
// throw std::runtime_error naming the file and what is wrong with it.
void writeWav(const std::filesystem::path& path, const AudioClip& clip);
[[nodiscard]] AudioClip readWav(const std::filesystem::path& path);

}  // namespace dh::audio
