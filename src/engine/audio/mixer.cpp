/*
 * Mixes sources and one-shots into stereo by resampling each voice and adding it to the buffer.
 * Handles pair a slot index with a generation, so slots are reused without old handles reaching
 * the new source. play() and playOneShot() only prepare a voice; mix() moves it forward and clears
 * its playing flag when the clip ends. One mutex covers this state, and mix() holds it while
 * rendering, so the other calls must keep their locked part short.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace dh::audio {

namespace {
// The lower bound must stay above zero: at pitch 0 a voice would never advance, and a one-shot
// would hold its slot for good.
constexpr float minPitch = 0.01f;
constexpr float maxPitch = 8.0f;
}  // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate) {
  sources_.reserve(64);
  oneShots_.resize(maxOneShots);
}

// Call with mutex_ held, and drop the pointer before unlocking, since createSource() may
// reallocate sources_. If slot 3 was destroyed and reused, the handle {3, 1} no longer matches
// generation 2 and gives nullptr.
Mixer::Source* Mixer::find(SourceId id) {
  if (!id.valid() || id.index >= sources_.size()) return nullptr;
  Source& s = sources_[id.index];
  return s.alive && s.generation == id.generation ? &s : nullptr;
}

const Mixer::Source* Mixer::find(SourceId id) const {
  return const_cast<Mixer*>(this)->find(id);
}

SourceId Mixer::createSource() {
  std::lock_guard lock(mutex_);
  std::uint32_t index;
  if (!freeSources_.empty()) {
    index = freeSources_.back();
    freeSources_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(sources_.size());
    sources_.emplace_back();
  }
  Source& s = sources_[index];
  // The generation must survive the reset below, or a new source would match handles to the slot's
  // earlier ones. A fresh slot starts at 0, so its first source gets 1.
  const std::uint32_t generation = s.generation + 1;
  s = Source{};
  s.generation = generation;
  s.alive = true;
  return {index, generation};
}

// The clips a call lets go of are freed here, after its lock is released (declare it before the
// lock): freeing a clip may take a while, and the audio callback must not wait on it.
struct Mixer::Released {
  // Sized for the worst case in destroySource(): the source's clip, its voice's clip and every
  // one-shot slot, 48 + 2 = 50. take() does not check the bound.
  std::array<ClipPtr, maxOneShots + 2> clips;
  std::size_t count = 0;
  void take(ClipPtr& clip) {
    if (clip) clips[count++] = std::move(clip);
    clip = nullptr;
  }
};

void Mixer::destroySource(SourceId id) {
  Released released;
  std::lock_guard lock(mutex_);
  Source* s = find(id);
  if (s == nullptr) return;
  s->alive = false;
  released.take(s->clip);
  released.take(s->voice.clip);
  s->voice = Voice{};
  for (OneShot& o : oneShots_) {
    if (!(o.source == id)) continue;
    released.take(o.voice.clip);
    o.voice = Voice{};
  }
  freeSources_.push_back(id.index);
}

void Mixer::setClip(SourceId id, ClipPtr clip) {
  Released released;
  std::lock_guard lock(mutex_);
  if (Source* s = find(id)) {
    released.take(s->clip);
    released.take(s->voice.clip);
    s->clip = std::move(clip);
    // Changing the clip also stops the source, even for the same clip; play() has to be called
    // again.
    s->voice = Voice{};
  }
}

void Mixer::setVolume(SourceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Source* s = find(id)) s->volume = std::max(volume, 0.0f);
}

void Mixer::setPitch(SourceId id, float pitch) {
  std::lock_guard lock(mutex_);
  if (Source* s = find(id)) s->pitch = std::clamp(pitch, minPitch, maxPitch);
}

void Mixer::setLoop(SourceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Source* s = find(id)) s->loop = loop;
}

void Mixer::setEnabled(SourceId id, bool enabled) {
  std::lock_guard lock(mutex_);
  Source* s = find(id);
  if (s == nullptr) return;
  s->enabled = enabled;
  // Enabling again resumes nothing, because the playing flags stay false until the next play.
  // mix() relies on this and does not check enabled itself.
  if (!enabled) {
    s->voice.playing = false;
    for (OneShot& o : oneShots_)
      if (o.source == id) o.voice.playing = false;
  }
}

void Mixer::play(SourceId id) {
  Released released;
  std::lock_guard lock(mutex_);
  Source* s = find(id);
  if (s == nullptr || !s->enabled || !s->clip || s->clip->frames() == 0) return;
  released.take(s->voice.clip);
  s->voice.clip = s->clip;
  s->voice.position = 0.0;
  // Starting the ramp at the current volume keeps the clip's attack at full level instead of
  // fading it in over the first buffer.
  s->voice.lastGain = s->volume;
  s->voice.playing = true;
}

void Mixer::stop(SourceId id) {
  std::lock_guard lock(mutex_);
  if (Source* s = find(id)) s->voice.playing = false;
}

void Mixer::playOneShot(SourceId id, ClipPtr clip, float volumeScale) {
  Released released;
  std::lock_guard lock(mutex_);
  Source* s = find(id);
  if (s == nullptr || !s->enabled || !clip || clip->frames() == 0) return;
  for (OneShot& o : oneShots_) {
    if (o.voice.playing) continue;
    o.source = id;
    o.volumeScale = std::max(volumeScale, 0.0f);
    released.take(o.voice.clip);  // the one-shot that played here last
    o.voice.clip = std::move(clip);
    o.voice.position = 0.0;
    o.voice.lastGain = s->volume * o.volumeScale;
    o.voice.playing = true;
    return;
  }
}

bool Mixer::isPlaying(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = find(id);
  return s != nullptr && s->voice.playing;
}

float Mixer::volume(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = find(id);
  return s != nullptr ? s->volume : 0.0f;
}

float Mixer::pitch(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = find(id);
  return s != nullptr ? s->pitch : 1.0f;
}

bool Mixer::enabled(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = find(id);
  return s != nullptr && s->enabled;
}

void Mixer::setMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = std::max(volume, 0.0f);
}

void Mixer::setMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

bool Mixer::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

// The voice needs a clip with at least one frame, which play() and playOneShot() check before they
// set playing.
bool Mixer::render(Voice& v, float gain, float pitch, bool loop, std::span<float> out) {
  const AudioClip& clip = *v.clip;
  const std::size_t frames = clip.frames();
  const double length = static_cast<double>(frames);
  // Clip frames to advance per output frame: a 22050 Hz clip at pitch 1 in a 44100 Hz mix gives
  // 0.5, so every second output frame is interpolated.
  const double step = static_cast<double>(pitch) * clip.sampleRate / sampleRate_;
  const std::size_t outFrames = out.size() / 2;
  const float* data = clip.samples.data();
  const bool stereo = clip.channels == 2;
  const float g0 = v.lastGain;
  // Going from 0.2 to 0.6 over 4 frames adds 0.1 each: 0.2, 0.3, 0.4, 0.5, and the next buffer
  // starts at 0.6.
  const float dg = outFrames > 0 ? (gain - g0) / static_cast<float>(outFrames) : 0.0f;
  double pos = v.position;
  for (std::size_t i = 0; i < outFrames; ++i) {
    if (pos >= length) {
      if (!loop) {
        v.position = pos;
        v.lastGain = gain;
        return false;
      }
      // The remainder keeps the fraction, so the loop stays in time, and it copes with a step
      // longer than the clip: 10.5 in a clip of 4 frames becomes 2.5.
      pos = std::fmod(pos, length);
    }
    const auto i0 = static_cast<std::size_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i0));
    // The sample after the last one is the first again when looping, silence otherwise.
    const std::size_t i1 = i0 + 1 < frames ? i0 + 1 : (loop ? 0 : i0);
    const float g = g0 + dg * static_cast<float>(i);
    float l, r;
    if (stereo) {
      l = data[i0 * 2] + (data[i1 * 2] - data[i0 * 2]) * frac;
      r = data[i0 * 2 + 1] + (data[i1 * 2 + 1] - data[i0 * 2 + 1]) * frac;
    } else {
      l = r = data[i0] + (data[i1] - data[i0]) * frac;
    }
    out[i * 2] += l * g;
    out[i * 2 + 1] += r * g;
    pos += step;
  }
  v.position = pos;
  v.lastGain = gain;
  // Catches a clip that ends exactly with the buffer, so isPlaying() turns false now and not one
  // mix later.
  if (!loop && pos >= length) return false;
  return true;
}

void Mixer::mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  std::lock_guard lock(mutex_);
  for (Source& s : sources_) {
    if (!s.alive || !s.voice.playing) continue;
    s.voice.playing = render(s.voice, s.volume, s.pitch, s.loop, out);
  }
  for (OneShot& o : oneShots_) {
    if (!o.voice.playing) continue;
    const Source* s = find(o.source);
    if (s == nullptr) {
      o.voice.playing = false;
      continue;
    }
    // A finished one-shot keeps its clip: it may hold the last reference, and the audio thread
    // frees nothing. The next one-shot in this slot (or the source's end) lets go of it.
    o.voice.playing = render(o.voice, s->volume * o.volumeScale, s->pitch, false, out);
  }
  // Muting only scales the result. Voices have already advanced, so sound comes back where it
  // would have been.
  const float master = muted_ ? 0.0f : master_;
  // Clamping comes after the sum and the master volume: two voices at 0.8 add up to 1.6, which a
  // master of 0.5 brings to 0.8 unclipped.
  for (float& x : out) x = std::clamp(x * master, -1.0f, 1.0f);
}

}  // namespace dh::audio
