#include "engine/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/SoundSynth.h"

namespace bd {
namespace {

constexpr int kRate = SoundSynth::kSampleRate;
constexpr int kChannels = 2;

// A game clip as the device plays it: 16-bit, the same sample on both channels.
VoiceMixer::Pcm Stereo(std::string_view clip) {
  std::vector<int16_t> pcm;
  for (float sample : SoundSynth::GameClipSamples(clip)) {
    const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    pcm.push_back(value);
    pcm.push_back(value);
  }
  return std::make_shared<const std::vector<int16_t>>(std::move(pcm));
}

// What adding the voices up with clipping gives (one channel per voice, as before the mixer).
std::vector<int16_t> PlainSum(const std::vector<std::pair<size_t, VoiceMixer::Pcm>>& plays, size_t frames) {
  std::vector<int32_t> sum(frames * kChannels, 0);
  for (const auto& [startFrame, pcm] : plays)
    for (size_t i = 0; i < pcm->size() && startFrame * kChannels + i < sum.size(); ++i)
      sum[startFrame * kChannels + i] += (*pcm)[i];
  std::vector<int16_t> out;
  for (int32_t value : sum) out.push_back(static_cast<int16_t>(std::clamp(value, -32768, 32767)));
  return out;
}

// The same plays through the mixer, started at their frames, mixed in blocks of 512 frames.
std::vector<int16_t> Mixed(VoiceMixer& mixer, const std::vector<std::pair<size_t, VoiceMixer::Pcm>>& plays,
                           size_t frames) {
  std::vector<int16_t> out(frames * kChannels);
  size_t next = 0;
  int voice = 0;
  for (size_t at = 0; at < frames; at += 512) {
    for (; next < plays.size() && plays[next].first <= at; ++next)
      mixer.Play(voice++ % 64, plays[next].second, 1.0f);
    mixer.Mix(out.data() + at * kChannels, std::min<size_t>(512, frames - at));
  }
  return out;
}

TEST(VoiceMixer, ABurstOfBlastsStaysBelowFullScaleWhereAPlainSumClips) {
  // A tap that shoves three cars of three colliders each: nine blasts at once, every
  // 0.3 s for six seconds.
  const VoiceMixer::Pcm blast = Stereo("blast");
  std::vector<std::pair<size_t, VoiceMixer::Pcm>> plays;
  for (size_t tap = 0; tap < 20; ++tap)
    for (int collider = 0; collider < 9; ++collider) plays.emplace_back(tap * kRate * 3 / 10, blast);
  const size_t frames = kRate * 6;
  const std::vector<int16_t> plain = PlainSum(plays, frames);
  VoiceMixer mixer(kRate, kChannels);
  const std::vector<int16_t> mixed = Mixed(mixer, plays, frames);
  EXPECT_GT(VoiceMixer::CountFullScale(plain.data(), plain.size()), 1000u) << "the burst clips when summed";
  EXPECT_EQ(VoiceMixer::CountFullScale(mixed.data(), mixed.size()), 0u);
  // Still loud: the limiter holds the burst near its ceiling rather than muting it.
  const auto loudest = *std::max_element(mixed.begin(), mixed.end());
  EXPECT_GT(loudest, 0.8f * 32767.0f);
  EXPECT_LE(loudest, 0.9f * 32767.0f);
}

TEST(VoiceMixer, ALoneSoundPassesAtTheHeadroomAndTheLimiterRecoversAfterABurst) {
  const VoiceMixer::Pcm blast = Stereo("blast");
  VoiceMixer mixer(kRate, kChannels);
  std::vector<int16_t> out(blast->size());
  mixer.Play(0, blast, 1.0f);
  mixer.Mix(out.data(), out.size() / kChannels);
  const int16_t peak = *std::max_element(blast->begin(), blast->end());
  EXPECT_NEAR(*std::max_element(out.begin(), out.end()), peak * 0.5f, 2.0f) << "no limiting for one sound";
  EXPECT_FALSE(mixer.IsPlaying(0)) << "ran out";

  for (int v = 0; v < 8; ++v) mixer.Play(v, blast, 1.0f);
  mixer.Mix(out.data(), 2000);  // the loud start of eight blasts at once
  EXPECT_LT(mixer.LimiterGain(), 0.5f);
  mixer.Mix(out.data(), out.size() / kChannels);
  std::vector<int16_t> silence(kRate * kChannels);
  mixer.Mix(silence.data(), kRate);  // a second of nothing
  EXPECT_GT(mixer.LimiterGain(), 0.99f);
}

TEST(VoiceMixer, ThePauseSilencesAndKeepsEveryVoiceWhereItWas) {
  const VoiceMixer::Pcm blast = Stereo("blast");
  VoiceMixer mixer(kRate, kChannels);
  std::vector<int16_t> first(200 * kChannels), paused(200 * kChannels), after(200 * kChannels);
  mixer.Play(3, blast, 1.0f);
  mixer.SetPaused(true);
  mixer.Mix(paused.data(), 200);
  EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(mixer.IsPlaying(3));
  mixer.SetPaused(false);
  mixer.Mix(after.data(), 200);
  VoiceMixer fresh(kRate, kChannels);
  fresh.Play(3, blast, 1.0f);
  fresh.Mix(first.data(), 200);
  EXPECT_EQ(after, first) << "started from its beginning once the pause ended";
  mixer.Stop(3);
  EXPECT_FALSE(mixer.IsPlaying(3));
}

}  // namespace
}  // namespace bd
