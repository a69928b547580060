/*
 * Checks that SceneAudio carries the state of SoundSource parts in a scene graph over to sources
 * of a Mixer. The tests change parts or switch objects on and off, call update with the graph, and
 * then read the outcome from the mixer and from the parts' own isPlaying. The update between
 * change and check matters, because it takes the play requests and applies volume, pitch and
 * activity. The clip named "hum" comes from a WAV file which the fixture writes to a temporary
 * directory.
 */
#include "engine/audio/scene_audio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/sound_source.hpp"

namespace dh::audio {
namespace {

namespace fs = std::filesystem;

struct SceneAudioTest : testing::Test {
  void SetUp() override {
    // The process id in the name keeps test processes that run side by side from sharing, and
    // removing, one directory.
    dir = fs::temp_directory_path() / ("deephaul_scene_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AudioClip clip;
    clip.samples.assign(44100, 0.25f);  // one second
    writeWav(dir / "hum.wav", clip);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(SceneAudioTest, PartsDrivePlayStopVolumeAndTheirSourceGoesWithTheObject) {
  Mixer mixer;
  ClipLibrary clips(dir);
  SceneAudio audio(mixer, clips);
  SceneGraph graph;
  SceneObject& boat = graph.create("Boat");
  SoundSource& engine = boat.addPart<SoundSource>();
  engine.clip = "hum";
  engine.loop = true;
  engine.playOnAwake = true;
  engine.volume = 0.4f;
  SoundSource& coins = graph.create("Button").addPart<SoundSource>();
  coins.clip = "hum";

  audio.update(graph);
  // The handle is kept because it is still checked after the part itself has been destroyed.
  const SourceId e = audio.sourceOf(engine);
  ASSERT_TRUE(e.valid());
  EXPECT_TRUE(mixer.isPlaying(e)) << "playOnAwake starts the loop";
  EXPECT_TRUE(engine.isPlaying());
  EXPECT_FLOAT_EQ(mixer.volume(e), 0.4f);
  EXPECT_FALSE(coins.isPlaying()) << "no request, no sound";

  coins.play();
  engine.mute = true;
  engine.pitch = 1.5f;
  audio.update(graph);
  EXPECT_TRUE(mixer.isPlaying(audio.sourceOf(coins)));
  EXPECT_EQ(coins.playRequests, 0) << "requests are taken";
  // Mute shows as a mixer volume of 0, although the test leaves the part's volume at 0.4.
  EXPECT_FLOAT_EQ(mixer.volume(e), 0.0f) << "muted";
  EXPECT_FLOAT_EQ(mixer.pitch(e), 1.5f);

  engine.stop();
  audio.update(graph);
  EXPECT_FALSE(mixer.isPlaying(e));
  EXPECT_FALSE(engine.isPlaying());

  // An inactive object is silent; a destroyed one loses its source.
  engine.play();
  boat.setActive(false);
  audio.update(graph);
  EXPECT_FALSE(mixer.isPlaying(e));
  graph.destroy(boat);
  // From here on boat and engine must not be used, so the checks below rely on e and the source
  // count.
  graph.flushDestroyed();
  audio.update(graph);
  // Two parts had sources; with the boat's gone, the one for coins is left.
  EXPECT_EQ(audio.sourceCount(), 1u);
  EXPECT_FALSE(mixer.isPlaying(e)) << "the stale handle plays nothing";
}

TEST_F(SceneAudioTest, SourcesFollowTheirAncestorsActivityAndOnesAddedLaterAreHeard) {
  Mixer mixer;
  ClipLibrary clips(dir);
  SceneAudio audio(mixer, clips);
  SceneGraph graph;
  SceneObject& shop = graph.create("Shop");
  SceneObject& button = graph.create("Buy", &shop.transform());
  SoundSource& click = button.addPart<SoundSource>();
  click.clip = "hum";
  click.loop = true;
  click.playOnAwake = true;
  shop.setActive(false);
  audio.update(graph);
  const SourceId c = audio.sourceOf(click);
  // The part gets a mixer source even while its parent is off; it just does not play.
  ASSERT_TRUE(c.valid());
  EXPECT_FALSE(mixer.isPlaying(c)) << "under a switched-off parent, a source does not wake";
  shop.setActive(true);
  audio.update(graph);
  EXPECT_TRUE(mixer.isPlaying(c)) << "it wakes when its parent comes on";
  shop.setActive(false);
  audio.update(graph);
  EXPECT_FALSE(mixer.isPlaying(c)) << "and stops with it";
  // A source added to a live object after the first frames gets its own mixer source.
  SoundSource& late = graph.create("Bell").addPart<SoundSource>();
  late.clip = "hum";
  late.play();
  audio.update(graph);
  EXPECT_EQ(audio.sourceCount(), 2u);
  EXPECT_TRUE(mixer.isPlaying(audio.sourceOf(late)));
}

}  // namespace
}  // namespace dh::audio
