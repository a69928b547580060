/*
 * Builds short sound clips from sine waves and noise and writes them out as WAV files. A maker
 * function takes a blank mono clip from silence(), fills it with addNote() or a per-sample loop,
 * and lets normalise() set the final loudness as its last step. The recipes table ties a file name
 * to its maker; gameSounds() exposes the table and writeGameSounds() runs it. No state is shared
 * between makers, and the noise restarts from a fixed seed, so a maker gives the same samples each
 * time for a given rate.
 */
#include "engine/audio/sound_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace dh::audio {

namespace {

constexpr double tau = 2.0 * std::numbers::pi;

// A xorshift generator: the state must never be zero, or it would stay zero for good. Dividing by
// 2^31 and subtracting 1 maps the 32-bit state onto -1..1.
struct Noise {
  std::uint32_t state = 0x9e3779b9u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// The sample count is rounded down: 0.09 s at 22050 Hz is 1984.5, which gives 1984 samples.
AudioClip silence(int rate, double seconds) {
  AudioClip c;
  c.sampleRate = rate;
  c.channels = 1;
  c.samples.assign(static_cast<std::size_t>(seconds * rate), 0.0f);
  return c;
}

// Scales the clip so that its loudest sample lands on peak, which makes the levels used inside a
// maker matter only relative to one another. An all-zero clip is left alone, since there is
// nothing to divide by.
void normalise(AudioClip& c, float peak) {
  float m = 0.0f;
  for (float s : c.samples) m = std::max(m, std::abs(s));
  if (m > 0.0f)
    for (float& s : c.samples) s *= peak / m;
}

// A plucked bell-like note: a sine with a few inharmonic partials and an exponential decay.
void addNote(AudioClip& c, double start, double freq, double decay, float level) {
  // A note has no end of its own: it rings until the clip runs out, and one that starts past the
  // end adds nothing.
  const auto first = static_cast<std::size_t>(start * c.sampleRate);
  for (std::size_t i = first; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i - first) / c.sampleRate;
    // The rise takes 2.5 ms (t * 400 reaches 1), so the note does not begin with a click; the
    // level then falls to about 37% in each span of decay seconds.
    const double env = std::exp(-t / decay) * std::min(1.0, t * 400.0);
    const double v = std::sin(tau * freq * t) + 0.35 * std::sin(tau * freq * 2.01 * t) +
                     0.12 * std::sin(tau * freq * 3.02 * t);
    // Added, not assigned, so that notes can overlap.
    c.samples[i] += static_cast<float>(v * env * level);
  }
}

AudioClip engineHum(int rate) {
  // One second holding whole cycles of every component, so the loop point is seamless.
  AudioClip c = silence(rate, 1.0);
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Swings between 0.4 and 1.0 twelve times a second. This rate must be a whole number too, or
    // the loudness would jump at the loop point.
    const double putt = 0.7 + 0.3 * std::sin(tau * 12.0 * t);
    const double v = 0.55 * std::sin(tau * 55.0 * t) + 0.3 * std::sin(tau * 110.0 * t + 0.4) +
                     0.18 * std::sin(tau * 165.0 * t + 1.1) + 0.1 * std::sin(tau * 220.0 * t + 2.0) +
                     0.05 * std::sin(tau * 330.0 * t);
    c.samples[i] = static_cast<float>(v * putt);
  }
  normalise(c, 0.6f);
  return c;
}

AudioClip coins(int rate) {
  AudioClip c = silence(rate, 0.45);
  addNote(c, 0.0, 1975.5, 0.08, 0.8f);
  // Starts while the first note still sounds at about 42% of its level (exp(-0.07 / 0.08)).
  addNote(c, 0.07, 2637.0, 0.12, 0.9f);
  normalise(c, 0.7f);
  return c;
}

AudioClip splash(int rate) {
  AudioClip c = silence(rate, 0.6);
  Noise n;
  float low = 0.0f;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = std::min(1.0, t * 60.0) * std::exp(-t / 0.14);
    // The cut-off falls as the splash settles: bright hit, dull tail.
    const float k = static_cast<float>(0.05 + 0.5 * std::exp(-t / 0.08));
    // A one-pole low-pass filter: low moves by the fraction k towards each new noise value. With k
    // near 0.55 at the start it follows the noise closely; near 0.05 it smooths most of it away.
    low += (n.next() - low) * k;
    c.samples[i] = static_cast<float>(low * env);
  }
  normalise(c, 0.7f);
  return c;
}

AudioClip reel(int rate) {
  AudioClip c = silence(rate, 0.6);
  Noise n;
  const double clicksPerSecond = 28.0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Seconds since the latest click began, from 0 up to 1/28 s (about 36 ms).
    const double phase = std::fmod(t * clicksPerSecond, 1.0) / clicksPerSecond;
    // With a 2.5 ms decay a click has died away long before the next, so they stay separate.
    const double env = std::exp(-phase / 0.0025);
    c.samples[i] = static_cast<float>((0.6 * n.next() + 0.4 * std::sin(tau * 3200.0 * t)) * env);
  }
  normalise(c, 0.5f);
  return c;
}

AudioClip button(int rate) {
  AudioClip c = silence(rate, 0.09);
  double phase = 0.0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch falls from 1400 Hz to 950 Hz over the 0.09 s. The phase is summed step by step
    // because multiplying the changing pitch by t would make it fall twice as fast.
    phase += tau * (1400.0 - 5000.0 * t) / rate;
    c.samples[i] = static_cast<float>(std::sin(phase) * std::exp(-t / 0.018) * std::min(1.0, t * 2000.0));
  }
  normalise(c, 0.6f);
  return c;
}

AudioClip buy(int rate) {
  AudioClip c = silence(rate, 0.6);
  addNote(c, 0.00, 1046.5, 0.10, 0.7f);
  addNote(c, 0.07, 1318.5, 0.10, 0.7f);
  addNote(c, 0.14, 1568.0, 0.22, 0.8f);
  addNote(c, 0.14, 2093.0, 0.20, 0.4f);
  normalise(c, 0.7f);
  return c;
}

AudioClip income(int rate) {
  AudioClip c = silence(rate, 0.9);
  addNote(c, 0.00, 784.0, 0.3, 0.6f);
  addNote(c, 0.05, 987.8, 0.3, 0.5f);
  addNote(c, 0.10, 1174.7, 0.35, 0.5f);
  addNote(c, 0.18, 1568.0, 0.35, 0.4f);
  normalise(c, 0.65f);
  return c;
}

AudioClip explosion(int rate) {
  AudioClip c = silence(rate, 1.4);
  Noise n;
  float low = 0.0f;
  float lower = 0.0f;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = std::min(1.0, t * 200.0) * std::exp(-t / 0.35);
    low += (n.next() - low) * 0.08f;
    // A second filter fed by the first keeps only the deepest rumble. It comes out much quieter,
    // which the 2.5 weight below makes up for.
    lower += (low - lower) * 0.05f;
    // The heard pitch is the slope of the whole phase, 60 - 50t Hz: 35 Hz after half a second,
    // when the boom is down to about 14%.
    const double boom = std::sin(tau * (60.0 - 25.0 * t) * t) * std::exp(-t / 0.25);
    c.samples[i] = static_cast<float>((low * 0.6 + lower * 2.5) * env + boom * 0.5);
  }
  normalise(c, 0.85f);
  return c;
}

AudioClip levelUp(int rate) {
  AudioClip c = silence(rate, 1.1);
  const std::array<double, 4> notes = {523.25, 659.25, 783.99, 1046.5};
  for (std::size_t k = 0; k < notes.size(); ++k)
    addNote(c, 0.09 * static_cast<double>(k), notes[k], k + 1 == notes.size() ? 0.45 : 0.15, 0.7f);
  // Starts together with the fourth note (0.09 * 3 = 0.27) to turn the ending into a chord.
  addNote(c, 0.27, 1318.5, 0.4, 0.35f);
  normalise(c, 0.7f);
  return c;
}

// The size must match the number of entries: a missing one would be filled with an empty name and
// a null make, which writeGameSounds() would call.
constexpr std::array<SoundRecipe, 9> recipes = {{
    {"engine_hum", "the boat's engine, a seamless one-second loop", engineHum},
    {"coins", "a caught fish's reward", coins},
    {"splash", "a fish hooked or let go", splash},
    {"reel", "a rod reeling in", reel},
    {"button", "a pressed button, a window opening", button},
    {"buy", "a purchase", buy},
    {"income", "collected offline income", income},
    {"explosion", "a gate blown open, the boat destroyed", explosion},
    {"level_up", "the boat's level rising", levelUp},
}};

}  // namespace

std::span<const SoundRecipe> gameSounds() {
  return recipes;
}

// An exception from writeWav() ends the run: files already written stay on disk, but their list is
// lost.
std::vector<std::filesystem::path> writeGameSounds(const std::filesystem::path& folder, int sampleRate) {
  std::vector<std::filesystem::path> written;
  for (const SoundRecipe& r : recipes) {
    const std::filesystem::path file = folder / (std::string(r.name) + ".wav");
    writeWav(file, r.make(sampleRate));
    written.push_back(file);
  }
  return written;
}

}  // namespace dh::audio
