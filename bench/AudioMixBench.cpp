// The sound of a busy stretch of play, 24 s of it: a tap every 0.3 s that shoves three cars of
// three colliders each (nine blast sounds at once), a payout's coin sounds every second. It is
// mixed twice: added up with clipping, as one mixer channel per voice did, and through the
// game's mixer with headroom and a limiter. The counters give the samples at full scale (the
// clipped ones) of each; the time is that of mixing the 24 s.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/SoundSynth.h"
#include "engine/audio/VoiceMixer.h"

namespace bd {
namespace {

constexpr int kRate = SoundSynth::kSampleRate;
constexpr int kChannels = 2;
constexpr size_t kFrames = static_cast<size_t>(kRate) * 24;

VoiceMixer::Pcm Stereo(std::string_view clip) {
  std::vector<int16_t> pcm;
  for (float sample : SoundSynth::GameClipSamples(clip)) {
    const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    pcm.insert(pcm.end(), {value, value});
  }
  return std::make_shared<const std::vector<int16_t>>(std::move(pcm));
}

struct Play {
  size_t frame;
  VoiceMixer::Pcm pcm;
};

std::vector<Play> BusyPlay() {
  const VoiceMixer::Pcm blast = Stereo("blast"), fly = Stereo("coin_fly"), land = Stereo("coin_land");
  std::vector<Play> plays;
  for (size_t at = 0; at < kFrames; at += kRate * 3 / 10)
    for (int collider = 0; collider < 9; ++collider) plays.push_back({at, blast});
  for (size_t at = kRate / 2; at < kFrames; at += kRate) {
    plays.push_back({at, fly});
    plays.push_back({at + kRate, land});
  }
  std::stable_sort(plays.begin(), plays.end(),
                   [](const Play& a, const Play& b) { return a.frame < b.frame; });
  return plays;
}

void BM_BurstClippedSum(benchmark::State& state) {
  const std::vector<Play> plays = BusyPlay();
  size_t fullScale = 0;
  for (auto _ : state) {
    std::vector<int32_t> sum(kFrames * kChannels, 0);
    for (const Play& play : plays)
      for (size_t i = 0; i < play.pcm->size() && play.frame * kChannels + i < sum.size(); ++i)
        sum[play.frame * kChannels + i] += (*play.pcm)[i];
    std::vector<int16_t> out(sum.size());
    std::transform(sum.begin(), sum.end(), out.begin(),
                   [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); });
    fullScale = VoiceMixer::CountFullScale(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["fullScaleSamples"] = static_cast<double>(fullScale);
}
BENCHMARK(BM_BurstClippedSum)->Unit(benchmark::kMillisecond);

void BM_BurstThroughTheMixer(benchmark::State& state) {
  const std::vector<Play> plays = BusyPlay();
  size_t fullScale = 0;
  for (auto _ : state) {
    VoiceMixer mixer(kRate, kChannels);
    std::vector<int16_t> out(kFrames * kChannels);
    size_t next = 0;
    int voice = 0;
    for (size_t at = 0; at < kFrames; at += 1024) {  // the device's buffer
      for (; next < plays.size() && plays[next].frame <= at; ++next)
        mixer.Play(voice++ % 32, plays[next].pcm, 1.0f);
      mixer.Mix(out.data() + at * kChannels, std::min<size_t>(1024, kFrames - at));
    }
    fullScale = VoiceMixer::CountFullScale(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["fullScaleSamples"] = static_cast<double>(fullScale);
}
BENCHMARK(BM_BurstThroughTheMixer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bd
