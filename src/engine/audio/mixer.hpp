#pragma once
// The game's mixer: sound sources with a clip, volume, pitch (played faster and higher by
// resampling), looping and an enabled flag, plus one-shot clips played over a source; a master
// volume and mute (the settings' sound switch). mix() writes stereo float frames and needs no
// device, so tests and offline renders call it directly; AudioDevice calls it from SDL's audio
// thread. Every call takes a short lock; nothing allocates or frees while mixing, and clips are
// freed by the calls that drop them, after their lock.
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace dh::audio {

// A source handle; stale handles (of a destroyed source) are ignored by every call.
struct SourceId {
  std::uint32_t index = 0xffffffffu;
  std::uint32_t generation = 0;
  [[nodiscard]] bool valid() const { return index != 0xffffffffu; }
  friend bool operator==(const SourceId&, const SourceId&) = default;
};

class Mixer {
 public:
  static constexpr int maxOneShots = 48;

  explicit Mixer(int sampleRate = 44100);

  [[nodiscard]] int sampleRate() const { return sampleRate_; }

  [[nodiscard]] SourceId createSource();
  void destroySource(SourceId id);

  void setClip(SourceId id, ClipPtr clip);
  void setVolume(SourceId id, float volume);  // 0 .. 1 (more amplifies, clipped at the output)
  void setPitch(SourceId id, float pitch);    // 1 = as recorded, 2 = twice as fast, an octave up
  void setLoop(SourceId id, bool loop);
  // A disabled source is silent, stops, and ignores play() until enabled again.
  void setEnabled(SourceId id, bool enabled);
  // Starts the source's clip from its beginning (restarts if playing).
  void play(SourceId id);
  void stop(SourceId id);
  // Plays a clip once over the source, on top of whatever it plays, at the source's volume times
  // `volumeScale` and the source's pitch. Dropped when every one-shot voice is busy.
  void playOneShot(SourceId id, ClipPtr clip, float volumeScale = 1.0f);
  [[nodiscard]] bool isPlaying(SourceId id) const;
  [[nodiscard]] float volume(SourceId id) const;
  [[nodiscard]] float pitch(SourceId id) const;
  [[nodiscard]] bool enabled(SourceId id) const;

  void setMasterVolume(float volume);
  void setMuted(bool muted);
  [[nodiscard]] bool muted() const;

  // Overwrites `out` with the next out.size() / 2 stereo frames (left, right, left, ...).
  void mix(std::span<float> out);

 private:
  struct Voice {
    ClipPtr clip;
    double position = 0.0;  // in clip frames
    float lastGain = 0.0f;  // gain at the end of the previous buffer, ramped to avoid clicks
    bool playing = false;
  };
  struct Source {
    std::uint32_t generation = 0;
    bool alive = false;
    ClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool enabled = true;
    Voice voice;
  };
  struct OneShot {
    SourceId source;
    float volumeScale = 1.0f;
    Voice voice;
  };

  struct Released;
  Source* find(SourceId id);
  const Source* find(SourceId id) const;
  // Adds the voice into out; returns false once a non-looping voice has finished.
  bool render(Voice& voice, float gain, float pitch, bool loop, std::span<float> out);

  int sampleRate_;
  mutable std::mutex mutex_;
  std::vector<Source> sources_;
  std::vector<std::uint32_t> freeSources_;
  std::vector<OneShot> oneShots_;
  float master_ = 1.0f;
  bool muted_ = false;
};

}  // namespace dh::audio
