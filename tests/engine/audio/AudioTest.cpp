/*
 * Checks how voices are started, timed, paused, stopped and recorded, first directly on
 * AudioSystem and then through AudioSource components in a scene. Clips are silent buffers, so
 * their length is what the timing checks work with. Most tests build an engine without naming a
 * device, step it by hand and read IsPlaying and Played. Tests about what reaches the device
 * instead move a RecordingDevice into EngineServices before the engine is built, then read the
 * DeviceLog it fills. That log has to be declared ahead of the engine, so that it is destroyed
 * after it.
 */
#include "engine/scene/AudioSource.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

constexpr int kRate = 1000;  // clip sample rate in the tests: one sample per millisecond

// Rounds the sample count instead of truncating it, so a product just below a whole number does
// not lose a sample: 0.2 s gives 200 zeros. The name is passed twice, and it is the text that
// PlayedSound::clip is later compared with.
AudioClip& MakeClip(TestEngine& engine, const std::string& name, float seconds) {
  auto samples = std::vector<float>(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f);
  return engine->GetAssets().GetOrCreate<AudioClip>(name, name, std::move(samples), kRate);
}

// Runs frames of 50 ms until `seconds` have passed.
void Wait(TestEngine& engine, float seconds) {
  // 0.3 s becomes 6 frames. Rounding absorbs the float error of the division, but times off the 50
  // ms grid are rounded too, and anything under 25 ms runs no frame.
  engine.Step(static_cast<int>(std::lround(seconds / 0.05f)), 0.05f);
}

// What a mixer was told, in order.
struct DeviceLog {
  struct Call {
    int voice;
    float pitch;
    float volume;
  };
  std::vector<Call> plays;
  // One entry for each SetPaused call that got through, so a repeated call would show up as a
  // repeated value.
  std::vector<bool> pauses;
};

// Writes to a log owned by the test, because the device itself is moved into the engine and out of
// the test's hands.
class RecordingDevice final : public AudioDevice {
 public:
  explicit RecordingDevice(DeviceLog& log) : log(log) {}
  void Play(int voice, const AudioClip&, float pitch, float volume) override {
    log.plays.push_back({voice, pitch, volume});
  }
  void Stop(int) override {}
  // Each voice counts as idle here, so this device suits checks on what is passed along, not on
  // how long a voice plays.
  bool IsPlaying(int) const override { return false; }
  void SetPaused(bool paused) override { log.pauses.push_back(paused); }

 private:
  DeviceLog& log;
};

// The audible flag belongs to the moment of the play: the list is read after the pause has ended,
// and the two middle plays are still inaudible.
TEST(AudioSystem, RecordsPlaysAsInaudibleWhilePaused) {
  TestEngine engine;
  AudioSystem& audio = engine->Audio();
  AudioClip& clip = MakeClip(engine, "beep", 0.2f);
  int voice = audio.CreateVoice();

  audio.Play(voice, clip, 1.0f, 1.0f);
  audio.SetPaused(true);
  audio.Play(voice, clip, 1.5f, 0.5f);
  audio.Play(voice, clip, 1.0f, 1.0f);
  audio.SetPaused(false);
  audio.Play(voice, clip, 1.0f, 1.0f);

  // An assertion rather than an expectation, since the checks below index into the list.
  ASSERT_EQ(audio.Played().size(), 4u);
  std::vector<bool> audible;
  for (const PlayedSound& sound : audio.Played()) audible.push_back(sound.audible);
  EXPECT_EQ(audible, (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(audio.Played()[1].clip, "beep");
  EXPECT_EQ(audio.Played()[1].pitch, 1.5f);
  EXPECT_EQ(audio.Played()[1].volume, 0.5f);
  EXPECT_EQ(audio.PlayedCount(), 4u);
}

// Finite values out of range are clamped without a warning, and a negative pitch keeps its sign,
// so -7 becomes -kMaxPitch. Values that are not finite fall back to 1 and do warn.
TEST(AudioSystem, HandsTheDeviceCheckedPitchAndVolume) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float pitch, volume;
    float expectedPitch, expectedVolume;
    bool warns;
  };
  const Case cases[] = {
      {"in range", 1.25f, 0.4f, 1.25f, 0.4f, false},
      {"too high", 9.0f, 3.0f, AudioSystem::kMaxPitch, 1.0f, false},
      {"zero pitch, negative volume", 0.0f, -1.0f, AudioSystem::kMinPitch, 0.0f, false},
      {"backwards", -2.0f, 1.0f, -2.0f, 1.0f, false},
      {"backwards too fast", -7.0f, 1.0f, -AudioSystem::kMaxPitch, 1.0f, false},
      {"not a number", nan, inf, 1.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared first in the loop body so that it outlives the engine, whose device holds a
    // reference to it.
    DeviceLog log;
    EngineServices services;
    services.audioDevice = std::make_unique<RecordingDevice>(log);
    TestEngine engine(std::move(services));
    AudioClip& clip = MakeClip(engine, "beep", 0.2f);
    int voice = engine->Audio().CreateVoice();
    // Starts after the set-up, so that the warning looked for comes from the Play call.
    LogCapture capture;

    engine->Audio().Play(voice, clip, c.pitch, c.volume);

    ASSERT_EQ(log.plays.size(), 1u);
    EXPECT_EQ(log.plays[0].pitch, c.expectedPitch);
    EXPECT_EQ(log.plays[0].volume, c.expectedVolume);
    // The record holds the corrected pitch, not the one asked for.
    EXPECT_EQ(engine->Audio().Played()[0].pitch, c.expectedPitch);
    EXPECT_EQ(capture.Contains(LogLevel::Warning, "AUDIO: "), c.warns);
  }
}

// The second SetPaused(true) changes nothing and must not reach the device, so three calls leave
// two entries.
TEST(AudioSystem, PassesOnlyChangesOfThePauseToTheDevice) {
  DeviceLog log;
  EngineServices services;
  services.audioDevice = std::make_unique<RecordingDevice>(log);
  TestEngine engine(std::move(services));

  engine->Audio().SetPaused(true);
  engine->Audio().SetPaused(true);
  engine->Audio().SetPaused(false);

  EXPECT_EQ(log.pauses, (std::vector<bool>{true, false}));
}

// A voice lasts the clip length divided by the size of the pitch: 0.5 s at pitch 2 is 0.25 s, and
// at -1 it is 0.5 s. Each case looks 50 ms before and 50 ms after that end.
TEST(AudioSystem, NullDeviceKeepsAVoicePlayingForTheClipLengthOverPitch) {
  struct Case {
    float pitch;
    float stillPlayingAt;  // seconds
    float doneAt;
  };
  const Case cases[] = {
      {1.0f, 0.45f, 0.55f}, {2.0f, 0.2f, 0.3f}, {0.5f, 0.95f, 1.05f}, {-1.0f, 0.45f, 0.55f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    TestEngine engine;
    AudioClip& clip = MakeClip(engine, "half", 0.5f);
    int voice = engine->Audio().CreateVoice();

    engine->Audio().Play(voice, clip, c.pitch, 1.0f);
    EXPECT_TRUE(engine->Audio().IsPlaying(voice));
    Wait(engine, c.stillPlayingAt);
    EXPECT_TRUE(engine->Audio().IsPlaying(voice));
    // Waits only for the difference, because the time already stepped counts: 0.45 s and then 0.1
    // s make 0.55 s.
    Wait(engine, c.doneAt - c.stillPlayingAt);
    EXPECT_FALSE(engine->Audio().IsPlaying(voice));
  }
}

// 0.3 s of the clip run before the pause, leaving 0.2 s. The 5 s under pause use up none of it, so
// the voice still plays after another 0.15 s and is done after 0.1 s more.
TEST(AudioSystem, PauseFreezesAVoiceWhereItWas) {
  TestEngine engine;
  AudioSystem& audio = engine->Audio();
  AudioClip& clip = MakeClip(engine, "half", 0.5f);
  int voice = audio.CreateVoice();

  audio.Play(voice, clip, 1.0f, 1.0f);
  Wait(engine, 0.3f);
  audio.SetPaused(true);
  Wait(engine, 5.0f);
  EXPECT_TRUE(audio.IsPlaying(voice));

  audio.SetPaused(false);
  Wait(engine, 0.15f);
  EXPECT_TRUE(audio.IsPlaying(voice));
  Wait(engine, 0.1f);
  EXPECT_FALSE(audio.IsPlaying(voice));
}

// The 2 s under pause are four times the clip length, yet the full 0.5 s still lies ahead once the
// pause ends.
TEST(AudioSystem, VoicePlayedWhilePausedRunsItsClipOnceUnpaused) {
  TestEngine engine;
  AudioSystem& audio = engine->Audio();
  AudioClip& clip = MakeClip(engine, "half", 0.5f);
  int voice = audio.CreateVoice();

  audio.SetPaused(true);
  audio.Play(voice, clip, 1.0f, 1.0f);
  Wait(engine, 2.0f);
  audio.SetPaused(false);
  Wait(engine, 0.45f);
  EXPECT_TRUE(audio.IsPlaying(voice));
  Wait(engine, 0.1f);
  EXPECT_FALSE(audio.IsPlaying(voice));
}

// At the check 0.75 s have passed, so the 2 s clip would still be running. The voice is idle
// because the 0.2 s clip replaced it, while the other voice plays on.
TEST(AudioSystem, PlayingAVoiceAgainCutsOffItsEarlierClip) {
  TestEngine engine;
  AudioSystem& audio = engine->Audio();
  AudioClip& longClip = MakeClip(engine, "long", 2.0f);
  AudioClip& shortClip = MakeClip(engine, "short", 0.2f);
  int cut = audio.CreateVoice();
  int other = audio.CreateVoice();

  audio.Play(cut, longClip, 1.0f, 1.0f);
  audio.Play(other, longClip, 1.0f, 1.0f);
  Wait(engine, 0.5f);
  audio.Play(cut, shortClip, 1.0f, 1.0f);
  Wait(engine, 0.25f);

  EXPECT_FALSE(audio.IsPlaying(cut));
  EXPECT_TRUE(audio.IsPlaying(other));
}

TEST(AudioSystem, StopSilencesOnlyThatVoice) {
  TestEngine engine;
  AudioSystem& audio = engine->Audio();
  AudioClip& clip = MakeClip(engine, "long", 2.0f);
  int stopped = audio.CreateVoice();
  int other = audio.CreateVoice();
  audio.Play(stopped, clip, 1.0f, 1.0f);
  audio.Play(other, clip, 1.0f, 1.0f);

  audio.Stop(stopped);

  EXPECT_FALSE(audio.IsPlaying(stopped));
  EXPECT_TRUE(audio.IsPlaying(other));
  // A voice number that was not created is answered with false.
  EXPECT_FALSE(audio.IsPlaying(other + 1));  // never given out
}

// The record is trimmed as it grows, so its size may lie anywhere from kRecordKeep to twice that,
// while PlayedCount goes on counting the dropped plays.
TEST(AudioSystem, RecordKeepsTheLatestPlaysOfALongRun) {
  TestEngine engine;
  AudioSystem& audio = engine->Audio();
  AudioClip& clip = MakeClip(engine, "tick", 0.01f);
  int voice = audio.CreateVoice();
  const size_t total = 3 * AudioSystem::kRecordKeep + 5;

  // Only the last play has volume 0.5, which lets the final check tell that the newest entry
  // survived the trimming.
  for (size_t i = 0; i < total; ++i) audio.Play(voice, clip, 1.0f, i == total - 1 ? 0.5f : 1.0f);

  EXPECT_EQ(audio.PlayedCount(), total);
  EXPECT_GE(audio.Played().size(), AudioSystem::kRecordKeep);
  EXPECT_LE(audio.Played().size(), 2 * AudioSystem::kRecordKeep);
  EXPECT_EQ(audio.Played().back().volume, 0.5f);
}

TEST(AudioSource, PlaysItsClipOnItsOwnVoice) {
  TestEngine engine;
  AudioClip& clip = MakeClip(engine, "beep", 0.2f);
  auto& first = engine.scene().CreateObject("First").AddComponent<AudioSource>();
  auto& second = engine.scene().CreateObject("Second").AddComponent<AudioSource>();
  first.clip = &clip;
  first.pitch = 1.5f;
  first.volume = 0.25f;
  second.clip = &clip;

  first.Play();
  second.Play();

  ASSERT_EQ(engine->Audio().Played().size(), 2u);
  const PlayedSound& played = engine->Audio().Played()[0];
  EXPECT_EQ(played.voice, first.Voice());
  EXPECT_EQ(played.clip, "beep");
  EXPECT_EQ(played.pitch, 1.5f);
  EXPECT_EQ(played.volume, 0.25f);
  EXPECT_NE(first.Voice(), second.Voice());
  EXPECT_TRUE(first.IsPlaying());
  // At pitch 1.5 the 0.2 s clip lasts about 0.13 s, so 0.3 s is well past its end.
  Wait(engine, 0.3f);
  EXPECT_FALSE(first.IsPlaying());
}

// With the clip left unset, Play adds no entry to the record and starts no voice.
TEST(AudioSource, WithoutAClipPlaysNothing) {
  TestEngine engine;
  auto& source = engine.scene().CreateObject("Voice").AddComponent<AudioSource>();

  source.Play();

  EXPECT_TRUE(engine->Audio().Played().empty());
  EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSource, PlayedInsideABuildScopeGetsAVoice) {
  TestEngine engine;
  AudioClip& clip = MakeClip(engine, "beep", 0.2f);
  // Kept outside the lambda because the checks run after Build has returned.
  AudioSource* source = nullptr;

  engine.Build([&](Scene& scene) {
    source = &scene.CreateObject("Voice").AddComponent<AudioSource>();
    source->clip = &clip;
    source->Play();
  });

  EXPECT_GE(source->Voice(), 0);
  EXPECT_TRUE(source->IsPlaying());
  ASSERT_EQ(engine->Audio().Played().size(), 1u);
  EXPECT_EQ(engine->Audio().Played()[0].voice, source->Voice());
}

// No frame runs between the ending and the check, so the voice has to fall silent within the call
// itself.
TEST(AudioSource, FallsSilentWhenDisabledDeactivatedOrDestroyed) {
  enum class Ending { DisableComponent, DeactivateObject, DestroyObject };
  for (Ending ending : {Ending::DisableComponent, Ending::DeactivateObject, Ending::DestroyObject}) {
    SCOPED_TRACE(static_cast<int>(ending));
    TestEngine engine;
    AudioClip& clip = MakeClip(engine, "long", 2.0f);
    GameObject& object = engine.scene().CreateObject("Voice");
    auto& source = object.AddComponent<AudioSource>();
    source.clip = &clip;
    source.Play();
    // Read beforehand, because the source must not be used once its object is destroyed.
    const int voice = source.Voice();

    switch (ending) {
      case Ending::DisableComponent:
        source.SetEnabled(false);
        break;
      case Ending::DeactivateObject:
        object.SetActive(false);
        break;
      case Ending::DestroyObject:
        engine.scene().Destroy(object);
        break;
    }

    EXPECT_FALSE(engine->Audio().IsPlaying(voice));
  }
}

// The refused play leaves no record, and the warning names the object so that the source can be
// found in the scene.
TEST(AudioSource, WarnsAndPlaysNothingWhenDisabled) {
  TestEngine engine;
  AudioClip& clip = MakeClip(engine, "beep", 0.2f);
  auto& source = engine.scene().CreateObject("Voice").AddComponent<AudioSource>();
  source.clip = &clip;
  source.SetEnabled(false);
  LogCapture capture;

  source.Play();

  EXPECT_TRUE(engine->Audio().Played().empty());
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "AUDIO: cannot play a disabled audio source on 'Voice'"));
}

}  // namespace
}  // namespace bd
