/*
 * Checks how sound effects are shared out over a fixed set of voices, and with which clip, pitch
 * and volume they start. SoundScene builds a manager with a chosen number of voices and five
 * silent clips; the tests then make play calls and compare the audio system's log of played sounds
 * with the expected voice order. Successive calls take the voices in turn and start again at the
 * first, replacing what it was playing. The manager is also reached through a static Instance,
 * which follows the manager created last.
 */
#include "actions/SoundManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/SoundSynth.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

// A sound manager with `voices` voices and five two-second effects "e0".."e4".
struct SoundScene {
  explicit SoundScene(int voices) {
    for (int i = 0; i < 5; ++i) {
      std::string name = "e" + std::to_string(i);
      // 2000 zero samples at 1000 per second last two seconds, so no clip runs out while a test is
      // still making its calls.
      clips.push_back(
          &engine->GetAssets().GetOrCreate<AudioClip>(name, name, std::vector<float>(2000), 1000));
    }
    engine.Build([&](Scene& scene) {
      GameObject& root = scene.CreateObject("SoundManager");
      manager = &root.AddComponent<SoundManager>();
      // The order of creation is the order in which the manager goes through the voices.
      for (int i = 0; i < voices; ++i)
        manager->sfxSource.push_back(
            &scene.CreateObject("Voice" + std::to_string(i), &root).AddComponent<AudioSource>());
      manager->sfx = clips;
    });
  }

  // The engine voice behind each entry of sfxSource.
  std::vector<int> Voices() const {
    // Engine voice numbers need not match positions in sfxSource, so the expected orders are built
    // from this list instead of from 0, 1, 2.
    std::vector<int> voices;
    for (const Ref<AudioSource>& source : manager->sfxSource) voices.push_back(source->Voice());
    return voices;
  }
  // The voices that played, in order.
  std::vector<int> PlayedVoices() {
    std::vector<int> voices;
    for (const PlayedSound& sound : engine->Audio().Played()) voices.push_back(sound.voice);
    return voices;
  }

  TestEngine engine;
  std::vector<const AudioClip*> clips;
  SoundManager* manager = nullptr;
};

TEST(SoundManager, ThirdEffectInAFrameWithTwoVoicesReplacesTheFirst) {
  SoundScene s(2);

  SoundManager::Instance->PlaySoundByIndex(0);
  SoundManager::Instance->PlaySoundByIndex(1);
  SoundManager::Instance->PlaySoundByIndex(2);

  const auto& voices = s.manager->sfxSource;
  // The third call came back to voice 0 and replaced its clip, while voice 1 kept the second
  // effect.
  EXPECT_EQ(voices[0]->clip, s.clips[2]);
  EXPECT_EQ(voices[1]->clip, s.clips[1]);
  EXPECT_TRUE(voices[0]->IsPlaying());
  EXPECT_TRUE(voices[1]->IsPlaying());
  std::vector<int> v = s.Voices();
  EXPECT_EQ(s.PlayedVoices(), (std::vector<int>{v[0], v[1], v[0]}));
  // The counter holds the number of calls and is not wrapped to the voice count: after three calls
  // on two voices it is 3, not 1.
  EXPECT_EQ(s.manager->currentAudioSource, 3);
}

TEST(SoundManager, SpreadsTheBlastsOfOneTapOverTheVoicesInTurn) {
  for (int voiceCount : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(voiceCount);
    SoundScene s(voiceCount);

    for (int car = 0; car < 4; ++car) SoundManager::Instance->PlaySoundByIndex(1);

    std::vector<int> v = s.Voices();
    std::vector<int> expected;
    // With three voices the four calls land on 0, 1, 2, 0; with five the last voice stays unused.
    for (int car = 0; car < 4; ++car) expected.push_back(v[static_cast<size_t>(car % voiceCount)]);
    EXPECT_EQ(s.PlayedVoices(), expected);
    for (const PlayedSound& sound : s.engine->Audio().Played()) EXPECT_EQ(sound.clip, "e1");
  }
}

TEST(SoundManager, PlaysEachEffectAtTheGivenPitchAndVolume) {
  // A single voice makes all three calls share one source, so a pitch or volume left over from an
  // earlier call would show in the next.
  SoundScene s(1);

  s.manager->PlaySoundByIndexAndPitchAndVolume(3, 1.5f, 0.25f);
  s.manager->PlaySoundByIndexAndPitch(4, 0.5f);
  s.manager->PlaySoundByIndex(0);  // the same voice: pitch and volume go back to 1

  const auto& played = s.engine->Audio().Played();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0].clip, "e3");
  // Exact comparison works because 1.5, 0.25 and 0.5 have exact float values.
  EXPECT_EQ(played[0].pitch, 1.5f);
  EXPECT_EQ(played[0].volume, 0.25f);
  EXPECT_EQ(played[1].clip, "e4");
  EXPECT_EQ(played[1].pitch, 0.5f);
  EXPECT_EQ(played[1].volume, 1.0f);
  EXPECT_EQ(played[2].clip, "e0");
  EXPECT_EQ(played[2].pitch, 1.0f);
  EXPECT_EQ(played[2].volume, 1.0f);
}

TEST(SoundManager, KeepsTheVoiceOrderGoingWhileSoundsAreOff) {
  SoundScene s(2);
  AudioSystem& audio = s.engine->Audio();

  s.manager->PlaySoundByIndex(0);
  // Calls made while paused are still logged, as inaudible, and still use up a turn. The four
  // calls therefore go to voices 0, 1, 0, 1 and only the middle two are silent.
  audio.SetPaused(true);  // sounds switched off
  s.manager->PlaySoundByIndex(1);
  s.manager->PlaySoundByIndex(2);
  audio.SetPaused(false);
  s.manager->PlaySoundByIndex(3);

  std::vector<int> v = s.Voices();
  EXPECT_EQ(s.PlayedVoices(), (std::vector<int>{v[0], v[1], v[0], v[1]}));
  std::vector<bool> audible;
  for (const PlayedSound& sound : audio.Played()) audible.push_back(sound.audible);
  EXPECT_EQ(audible, (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(s.manager->currentAudioSource, 4);
}

TEST(SoundManager, PublishesTheLastOneCreatedUntilItIsDestroyed) {
  SoundScene s(1);
  GameObject& second = s.engine.scene().CreateObject("SecondSoundManager");
  auto& later = second.AddComponent<SoundManager>();

  EXPECT_EQ(SoundManager::Instance.Get(), &later);

  s.engine.scene().Destroy(second);
  // The first manager is still alive, yet Instance does not fall back to it once the later one is
  // gone.
  EXPECT_FALSE(SoundManager::Instance);
}

TEST(SoundManager, PlaysTheGameClipsByTheirSoundIndex) {
  SoundScene s(5);
  std::vector<const AudioClip*> gameClips = SoundSynth::LoadGameClips(s.engine->GetAssets());
  // The position in sfx is the sound index callers pass, so the order of the loaded clips matters:
  // index 1 has to be "blast".
  s.manager->sfx.assign(gameClips.begin(), gameClips.begin() + 5);

  for (int index = 0; index < 5; ++index) s.manager->PlaySoundByIndex(index);

  std::vector<std::string> names;
  for (const PlayedSound& sound : s.engine->Audio().Played()) names.push_back(sound.clip);
  EXPECT_EQ(names, (std::vector<std::string>{"purchase", "blast", "navigation", "levelup", "reward"}));
  for (const Ref<AudioSource>& voice : s.manager->sfxSource) EXPECT_TRUE(voice->IsPlaying());
  s.engine.StepSeconds(0.7f);  // every effect is short
  for (const Ref<AudioSource>& voice : s.manager->sfxSource) EXPECT_FALSE(voice->IsPlaying());
}

}  // namespace
}  // namespace bd
