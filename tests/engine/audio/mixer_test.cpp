/*
 * Checks the mixer by rendering short buffers and reading the samples, and checks WAV files by
 * writing and reading them back. Most mixer tests use clips of one constant value at the mixer's
 * own rate, so a volume can be read straight from a sample and a duration from the number of
 * frames that are not silent. One test runs the mixing on a second thread to find out where clips
 * are freed. The last tests build damaged WAV files byte by byte and check the message, or what
 * could be kept.
 */
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/sound_synth.hpp"

namespace dh::audio {
namespace {

// A clip of `frames` samples that all hold `value` (easy to see in the mix).
ClipPtr constant(std::size_t frames, float value, int rate = 1000) {
  // The default rate equals the output rate of most mixers here, so at pitch 1 one sample gives
  // one output frame.
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->samples.assign(frames, value);
  return c;
}

// Frames (stereo pairs) until the left channel falls silent for good.
std::size_t audibleFrames(const std::vector<float>& out) {
  // Keeps the position after the last frame heard, so silence in the middle does not end the
  // count, and a silent buffer gives 0. Samples alternate left and right, hence i * 2.
  std::size_t last = 0;
  for (std::size_t i = 0; i < out.size() / 2; ++i)
    if (std::abs(out[i * 2]) > 1e-6f) last = i + 1;
  return last;
}

std::vector<float> render(Mixer& m, std::size_t frames) {
  std::vector<float> out(frames * 2);
  m.mix(out);
  return out;
}

TEST(Mixer, AClipAtPitchTwoLastsHalfAsLong) {
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    Mixer m(1000);
    const SourceId s = m.createSource();
    m.setClip(s, constant(400, 0.5f));
    m.setPitch(s, pitch);
    m.play(s);
    const auto out = render(m, 2000);
    // 400 samples last 200 frames at pitch 2 and 800 at pitch 0.5. The buffer of 2000 leaves
    // silence after each of them, so the end can be found.
    EXPECT_NEAR(static_cast<double>(audibleFrames(out)), 400.0 / pitch, 1.0) << "pitch " << pitch;
    EXPECT_FALSE(m.isPlaying(s));
  }
}

TEST(Mixer, ClipsAreResampledToTheOutputRate) {
  Mixer m(2000);
  const SourceId s = m.createSource();
  m.setClip(s, constant(100, 0.5f, 1000));  // 0.1 s
  m.play(s);
  // 100 samples at 1000 per second take 0.1 s, which is 200 frames at the output rate of 2000.
  EXPECT_NEAR(static_cast<double>(audibleFrames(render(m, 1000))), 200.0, 1.0);
}

TEST(Mixer, VolumeScalesSamplesAndMuteSilences) {
  Mixer m(1000);
  const SourceId s = m.createSource();
  m.setClip(s, constant(1000, 0.5f));
  m.setVolume(s, 0.4f);
  m.play(s);
  auto out = render(m, 100);
  // Samples 10 and 11 are the left and right of frame 5, each 0.5 * 0.4. The volume was set before
  // play(), so there is no ramp to wait for.
  EXPECT_NEAR(out[10], 0.2f, 1e-5f);
  EXPECT_NEAR(out[11], 0.2f, 1e-5f);
  m.setMasterVolume(0.5f);
  out = render(m, 100);
  // The new master volume is approached over the buffer, so only the last frame is checked: 0.5 *
  // 0.4 * 0.5 = 0.1.
  EXPECT_NEAR(out[out.size() - 2], 0.1f, 1e-5f);
  m.setMuted(true);
  out = render(m, 100);
  // Muting does not ramp: the very first sample of the buffer is already exactly zero.
  for (float x : out) ASSERT_EQ(x, 0.0f);
  EXPECT_TRUE(m.isPlaying(s)) << "muting keeps sources playing";
}

TEST(Mixer, AVolumeChangeRampsOverOneBufferInsteadOfClicking) {
  Mixer m(1000);
  const SourceId s = m.createSource();
  m.setClip(s, constant(1000, 1.0f));
  m.setLoop(s, true);
  m.play(s);
  (void)render(m, 10);
  // The source has already played ten frames at full volume, so the ramp has to start near 1 and
  // not at the new value.
  m.setVolume(s, 0.0f);
  const auto out = render(m, 100);
  EXPECT_GT(out[0], 0.9f);
  EXPECT_LT(out[out.size() - 2], 0.02f);
  // Steps over the left channel only; no frame may be louder than the one before.
  for (std::size_t i = 2; i < out.size(); i += 2) ASSERT_LE(out[i], out[i - 2] + 1e-6f);
}

TEST(Mixer, LoopingWrapsAroundTheClip) {
  Mixer m(1000);
  auto ramp = std::make_shared<AudioClip>();
  ramp->sampleRate = 1000;
  for (int i = 0; i < 10; ++i) ramp->samples.push_back(static_cast<float>(i) / 10.0f);
  const SourceId s = m.createSource();
  m.setClip(s, ramp);
  m.setLoop(s, true);
  m.play(s);
  // 35 frames make three and a half passes over the ten samples, so the jump from 0.9 back to 0 is
  // seen three times.
  const auto out = render(m, 35);
  for (int i = 0; i < 35; ++i)
    ASSERT_NEAR(out[static_cast<std::size_t>(i) * 2], (i % 10) / 10.0f, 1e-5f) << i;
  EXPECT_TRUE(m.isPlaying(s));
}

TEST(Mixer, DisabledSourcesAreSilentAndIgnorePlay) {
  Mixer m(1000);
  const SourceId s = m.createSource();
  m.setClip(s, constant(100, 0.5f));
  m.play(s);
  // Disabling stops the source at once, and enabling it again does not resume it; it needs a new
  // play().
  m.setEnabled(s, false);
  EXPECT_FALSE(m.isPlaying(s));
  m.play(s);
  m.playOneShot(s, constant(100, 0.5f));
  EXPECT_EQ(audibleFrames(render(m, 200)), 0u);
  m.setEnabled(s, true);
  m.play(s);
  // Exactly the clip's 100 frames: neither the play() nor the one-shot requested while disabled
  // was kept for later.
  EXPECT_EQ(audibleFrames(render(m, 200)), 100u);
}

TEST(Mixer, OneShotsMixOverTheSourceAndStaleHandlesAreIgnored) {
  Mixer m(1000);
  const SourceId s = m.createSource();
  m.setClip(s, constant(100, 0.25f));
  m.setVolume(s, 0.5f);
  m.play(s);
  m.playOneShot(s, constant(50, 0.5f), 2.0f);
  auto out = render(m, 200);
  // The one-shot's own factor of 2 multiplies the source volume of 0.5, so it plays at 1: 0.125
  // from the clip plus 0.5 makes 0.625.
  EXPECT_NEAR(out[0], 0.25f * 0.5f + 0.5f * 1.0f, 1e-5f);
  // Frame 80 is past the 50 frames of the one-shot, so only the clip is left.
  EXPECT_NEAR(out[2 * 80], 0.125f, 1e-5f);
  m.destroySource(s);
  const SourceId again = m.createSource();
  EXPECT_NE(again, s);
  m.setVolume(s, 0.9f);  // stale: must not touch the new source
  EXPECT_FLOAT_EQ(m.volume(again), 1.0f);
}

// Freeing a clip may take a while (a long recording's buffer goes back to the system). The audio
// callback must never do it, nor wait while the main thread does it under the mixer's lock.
struct FreeWatch {
  explicit FreeWatch(Mixer& m) : mixer(m) {}
  Mixer& mixer;
  // Set by the audio thread itself; the join in mixOnAudioThread makes the value visible to the
  // main thread before a later clip is freed there.
  std::thread::id audioThread;
  int freed = 0;
  int onAudioThread = 0;
  int underLock = 0;
  // The destructor of a future from std::async waits for its task. Were the future local to the
  // deleter, a lock held by the caller would block that task and the test would hang instead of
  // counting the failure.
  std::vector<std::future<bool>> probes;  // joined last, once the lock is free again

  ClipPtr clip(std::size_t frames) {
    auto* c = new AudioClip;
    c->sampleRate = 1000;
    c->samples.assign(frames, 0.5f);
    // The deleter runs on whichever thread drops the last reference, at that very moment, which is
    // what lets it see both the thread and the lock.
    return ClipPtr(c, [this](const AudioClip* p) {
      if (std::this_thread::get_id() == audioThread) {
        ++onAudioThread;
      } else {
        // Another thread asks the mixer something: it answers at once unless the lock is held.
        probes.push_back(std::async(std::launch::async, [this] { return mixer.muted(); }));
        // No answer within five seconds counts as the lock being held by whoever is freeing the
        // clip.
        if (probes.back().wait_for(std::chrono::seconds(5)) != std::future_status::ready) ++underLock;
      }
      ++freed;
      delete p;
    });
  }
  void mixOnAudioThread(std::size_t frames) {
    std::thread audio([this, frames] {
      audioThread = std::this_thread::get_id();
      std::vector<float> out(frames * 2);
      mixer.mix(out);
    });
    audio.join();
  }
};

TEST(Mixer, ClipsAreFreedOffTheAudioThreadAndOutsideTheLock) {
  Mixer m(1000);
  FreeWatch w(m);
  const SourceId s = m.createSource();
  m.setClip(s, w.clip(1000));
  m.play(s);
  m.playOneShot(s, w.clip(10));  // the mixer holds the only reference
  // 100 frames outlast the one-shot's 10, but not the clip of 1000, which is still playing when it
  // is replaced.
  w.mixOnAudioThread(100);       // the one-shot ends in the callback
  EXPECT_EQ(w.onAudioThread, 0);
  m.setClip(s, w.clip(1000));  // replaces a clip that was playing
  // Only the replaced clip is gone. The finished one-shot is still held, as its release may not
  // happen in the callback.
  EXPECT_EQ(w.freed, 1);
  m.play(s);
  m.destroySource(s);  // with its clip and its finished one-shot
  EXPECT_EQ(w.freed, 3) << "nothing is kept after the source goes";
  EXPECT_EQ(w.onAudioThread, 0);
  EXPECT_EQ(w.underLock, 0);
}

TEST(Wav, GeneratedSoundsSurviveAWriteAndReadAndTheEngineLoopIsSeamless) {
  const auto dir = std::filesystem::temp_directory_path() / "deephaul_sounds_test";
  const auto files = writeGameSounds(dir, 22050);
  ASSERT_EQ(files.size(), gameSounds().size());
  for (const SoundRecipe& r : gameSounds()) {
    const AudioClip made = r.make(22050);
    const AudioClip read = readWav(dir / (std::string(r.name) + ".wav"));
    ASSERT_EQ(read.frames(), made.frames()) << r.name;
    ASSERT_GT(made.frames(), 0u);
    // Every 97th sample is enough for a comparison. The tolerance of 1/16000 is slightly more than
    // two steps of a 16-bit sample, which leaves room for rounding.
    for (std::size_t i = 0; i < made.samples.size(); i += 97)
      ASSERT_NEAR(read.samples[i], made.samples[i], 1.0f / 16000.0f) << r.name;
  }
  const AudioClip hum = readWav(dir / "engine_hum.wav");
  // The jump from the last sample back to the first is no larger than an ordinary step.
  float step = 0.0f;
  for (std::size_t i = 1; i < hum.samples.size(); ++i)
    step = std::max(step, std::abs(hum.samples[i] - hum.samples[i - 1]));
  // The loop is judged by its own largest step between neighbours, plus one percent, so no fixed
  // limit has to be chosen for the sound.
  EXPECT_LE(std::abs(hum.samples.front() - hum.samples.back()), step * 1.01f);
  std::filesystem::remove_all(dir);
}

TEST(Wav, ABrokenFileNamesItself) {
  const auto file = std::filesystem::temp_directory_path() / "deephaul_not_a.wav";
  { std::ofstream(file) << "hello"; }
  // The braces above close the stream, so its bytes are written out before the file is read.
  try {
    (void)readWav(file);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("deephaul_not_a.wav"), std::string::npos);
  }
  std::filesystem::remove(file);
}

// Little-endian fields and chunks, to build broken files byte by byte.
std::string le(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return out;
}
// The sample rate is fixed at 8000, and the two derived fields follow from the arguments: for mono
// 16-bit that is 16000 bytes per second and 2 bytes per frame.
std::string fmtChunk(int format, int channels, int bits, std::uint32_t size = 16) {
  return "fmt " + le(size, 4) + le(static_cast<std::uint32_t>(format), 2) +
         le(static_cast<std::uint32_t>(channels), 2) + le(8000, 4) + le(8000u * channels * bits / 8, 4) +
         le(static_cast<std::uint32_t>(channels * bits / 8), 2) + le(static_cast<std::uint32_t>(bits), 2);
}
// The length field counts the four letters of WAVE as well as the chunks, but not the eight bytes
// before them.
std::string riff(const std::string& chunks) {
  return "RIFF" + le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

TEST(Wav, TruncatedOrGarbledFilesAreRefusedByNameOrKeepWhatTheyHold) {
  const auto file = std::filesystem::temp_directory_path() / "deephaul_garbled_test.wav";
  float nan = std::nanf("");
  // The bits of the NaN are copied out so that le() can write them as an ordinary number.
  std::uint32_t nanBits = 0;
  std::memcpy(&nanBits, &nan, 4);
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // nullptr: reads, with `frames` frames
    std::size_t frames = 0;
  };
  // Most cases break one thing and keep the rest valid, so the expected message points at that
  // fault. In the last one, stereo at 24 bits takes 6 bytes a frame: the chunk claims 600 bytes
  // but holds 13, which is two whole frames and one byte over.
  const Case cases[] = {
      {"empty", "", "not a WAV file"},
      {"header only", riff(""), "only mono and stereo"},
      {"format chunk past the end", riff(fmtChunk(1, 1, 16).substr(0, 20)), "runs past the end"},
      {"format chunk too short", riff("fmt " + le(8, 4) + std::string(8, '\0')), "too short"},
      {"no channels", riff(fmtChunk(1, 0, 16) + "data" + le(4, 4) + std::string(4, '\0')), "mono and stereo"},
      {"no data chunk", riff(fmtChunk(1, 1, 16)), "no data chunk"},
      {"12-bit samples", riff(fmtChunk(1, 1, 12) + "data" + le(4, 4) + std::string(4, '\0')), "sample size"},
      {"a-law", riff(fmtChunk(6, 1, 8) + "data" + le(4, 4) + std::string(4, '\0')), "sample format"},
      {"float NaN", riff(fmtChunk(3, 1, 32) + "data" + le(8, 4) + le(0, 4) + le(nanBits, 4)), "not a number"},
      {"header cut inside a chunk id", riff(fmtChunk(1, 1, 16) + "da"), "no data chunk"},
      // A recording cut short keeps its whole frames, never reading past the end.
      {"data cut mid-frame", riff(fmtChunk(1, 2, 24) + "data" + le(600, 4) + std::string(13, '\x7f')),
       nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(file, std::ios::binary) << c.bytes; }
    try {
      const AudioClip clip = readWav(file);
      // Reaching this line with an expected error means that the broken file was accepted.
      EXPECT_EQ(c.error, nullptr) << "read a broken file";
      EXPECT_EQ(clip.frames(), c.frames);
    } catch (const std::runtime_error& e) {
      // Stops here if a file that should have been read was refused, since there is no expected
      // text to search for.
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find("deephaul_garbled_test.wav: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // The cases share this one path, each overwriting the file of the one before, so a single
  // removal is enough.
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace dh::audio
