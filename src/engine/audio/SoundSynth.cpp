#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace bd {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr uint32_t kNoiseSeed = 0x9E3779B9u;

// Small, fast and the same everywhere: xorshift32.
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state(seed != 0 ? seed : 1u) {}
  // Uniform in [-1, 1].
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(static_cast<double>(state) / 2147483647.5 - 1.0);
  }

 private:
  uint32_t state;
};

double Envelope(const Tone& tone, double t) {
  double level = 1.0;
  if (tone.attack > 0.0f && t < tone.attack) level = t / tone.attack;
  if (tone.decay > 0.0f) level *= std::exp(-std::max(0.0, t - tone.attack) / tone.decay);
  double left = tone.length - t;
  if (tone.release > 0.0f && left < tone.release) level *= std::max(0.0, left / tone.release);
  return level;
}

void AddTone(std::vector<float>& mix, const Tone& tone, NoiseSource& noise) {
  const int first = static_cast<int>(std::lround(std::max(0.0f, tone.start) * SoundSynth::kSampleRate));
  const int count = static_cast<int>(std::lround(tone.length * SoundSynth::kSampleRate));
  if (static_cast<int>(mix.size()) < first + count) mix.resize(static_cast<size_t>(first + count), 0.0f);
  const double dt = 1.0 / SoundSynth::kSampleRate;
  const double ratio = static_cast<double>(tone.endHz) / tone.startHz;
  double phase = 0.0;
  double low1 = 0.0;  // two one-pole low passes in a row for the noise
  double low2 = 0.0;
  for (int i = 0; i < count; ++i) {
    double t = i * dt;
    // The last sample sits exactly at the end of the tone, where the release reaches zero.
    double along = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    double hz = tone.startHz * std::pow(ratio, along);
    double value = 0.0;
    switch (tone.wave) {
      case Waveform::Sine:
        value = std::sin(kTwoPi * phase);
        break;
      case Waveform::Triangle: {
        // A quarter turn ahead, so the wave starts at zero as the sine does.
        double shifted = phase + 0.25 - std::floor(phase + 0.25);
        value = 1.0 - 4.0 * std::fabs(shifted - 0.5);
        break;
      }
      case Waveform::Noise: {
        double k = 1.0 - std::exp(-kTwoPi * hz * dt);
        low1 += k * (noise.Next() - low1);
        low2 += k * (low1 - low2);
        value = low2;
        break;
      }
    }
    phase += hz * dt;
    phase -= std::floor(phase);
    double envelopeTime = count > 1 ? along * tone.length : t;
    mix[static_cast<size_t>(first + i)] +=
        static_cast<float>(value * Envelope(tone, envelopeTime) * tone.gain);
  }
}

// A struck bar or bell: partials at fixed ratios of `hz`, higher ones dying sooner.
void AddBell(std::vector<Tone>& tones, float hz, float start, float length, float gain, float decay,
             std::initializer_list<std::pair<float, float>> partials) {
  for (auto [ratio, partGain] : partials)
    tones.push_back({Waveform::Sine, hz * ratio, hz * ratio, start, length, gain * partGain, 0.002f,
                     decay / std::sqrt(ratio), 0.02f});
}

std::vector<Tone> Purchase() {
  // Two short blips, the second higher, each gliding up a little.
  return {
      {Waveform::Sine, 860.0f, 920.0f, 0.0f, 0.085f, 1.0f, 0.004f, 0.05f, 0.015f},
      {Waveform::Triangle, 860.0f, 920.0f, 0.0f, 0.085f, 0.15f, 0.004f, 0.04f, 0.015f},
      {Waveform::Sine, 1290.0f, 1380.0f, 0.08f, 0.14f, 1.0f, 0.004f, 0.07f, 0.03f},
      {Waveform::Triangle, 1290.0f, 1380.0f, 0.08f, 0.14f, 0.15f, 0.004f, 0.05f, 0.03f},
  };
}

std::vector<Tone> Blast() {
  // A noise burst whose brightness falls away, over a low thump that sinks in pitch.
  return {
      {Waveform::Noise, 7000.0f, 250.0f, 0.0f, 0.34f, 1.0f, 0.002f, 0.07f, 0.05f},
      {Waveform::Sine, 150.0f, 42.0f, 0.0f, 0.3f, 1.3f, 0.003f, 0.09f, 0.05f},
  };
}

std::vector<Tone> Navigation() {
  // A soft whoosh that swells and fades, with a faint click at its start.
  return {
      {Waveform::Noise, 500.0f, 2600.0f, 0.0f, 0.15f, 1.0f, 0.065f, 0.0f, 0.075f},
      {Waveform::Sine, 1900.0f, 1700.0f, 0.0f, 0.015f, 0.12f, 0.001f, 0.004f, 0.006f},
  };
}

std::vector<Tone> LevelUp() {
  // A rising major arpeggio, C5 E5 G5 C6, the last note held longer.
  const float notes[] = {523.25f, 659.26f, 783.99f, 1046.5f};
  std::vector<Tone> tones;
  for (int i = 0; i < 4; ++i) {
    float start = 0.08f * static_cast<float>(i);
    float length = i == 3 ? 0.3f : 0.2f;
    tones.push_back({Waveform::Triangle, notes[i], notes[i], start, length, 0.8f, 0.005f, 0.12f, 0.04f});
    tones.push_back({Waveform::Sine, 2 * notes[i], 2 * notes[i], start, length, 0.25f, 0.005f, 0.08f, 0.04f});
  }
  return tones;
}

std::vector<Tone> Reward() {
  // A bright two-strike chime, C6 then G6.
  std::vector<Tone> tones;
  AddBell(tones, 1046.5f, 0.0f, 0.5f, 1.0f, 0.2f,
          {{1.0f, 1.0f}, {2.0f, 0.45f}, {3.01f, 0.25f}, {4.17f, 0.15f}});
  AddBell(tones, 1567.98f, 0.09f, 0.5f, 0.8f, 0.2f,
          {{1.0f, 1.0f}, {2.0f, 0.45f}, {3.01f, 0.25f}, {4.17f, 0.15f}});
  return tones;
}

std::vector<Tone> CoinFly() {
  // A very short high tick.
  return {{Waveform::Sine, 2637.0f, 3136.0f, 0.0f, 0.055f, 1.0f, 0.002f, 0.015f, 0.012f}};
}

std::vector<Tone> CoinLand() {
  // A small metallic ding: inharmonic partials and a bright touch of noise on impact.
  std::vector<Tone> tones;
  AddBell(tones, 1975.5f, 0.0f, 0.3f, 1.0f, 0.12f, {{1.0f, 1.0f}, {2.76f, 0.5f}, {5.4f, 0.2f}});
  tones.push_back({Waveform::Noise, 9000.0f, 9000.0f, 0.0f, 0.012f, 0.25f, 0.001f, 0.003f, 0.006f});
  return tones;
}

}  // namespace

std::vector<float> SoundSynth::Render(std::span<const Tone> tones, float peak) {
  std::vector<float> mix;
  NoiseSource noise(kNoiseSeed);
  for (const Tone& tone : tones) {
    bool playable = tone.length > 0.0f && tone.startHz > 0.0f && tone.endHz > 0.0f &&
                    std::isfinite(tone.start) && std::isfinite(tone.length) && std::isfinite(tone.startHz) &&
                    std::isfinite(tone.endHz);
    if (playable) AddTone(mix, tone, noise);
  }
  float loudest = 0.0f;
  for (float sample : mix) loudest = std::max(loudest, std::fabs(sample));
  if (loudest > 0.0f) {
    float scale = std::clamp(peak, 0.0f, 1.0f) / loudest;
    for (float& sample : mix) sample = std::clamp(sample * scale, -1.0f, 1.0f);
  }
  return mix;
}

AudioClip& SoundSynth::MakeClip(Assets& assets, const std::string& name, std::span<const Tone> tones,
                                float peak) {
  if (auto* existing = assets.Find<AudioClip>(name)) return *existing;
  return assets.GetOrCreate<AudioClip>(name, name, Render(tones, peak), kSampleRate);
}

std::vector<float> SoundSynth::GameClipSamples(std::string_view name) {
  if (name == "purchase") return Render(Purchase(), 0.7f);
  if (name == "blast") return Render(Blast(), 0.9f);
  if (name == "navigation") return Render(Navigation(), 0.45f);
  if (name == "levelup") return Render(LevelUp(), 0.75f);
  if (name == "reward") return Render(Reward(), 0.75f);
  if (name == "coin_fly") return Render(CoinFly(), 0.5f);
  if (name == "coin_land") return Render(CoinLand(), 0.65f);
  return {};
}

std::vector<const AudioClip*> SoundSynth::LoadGameClips(Assets& assets) {
  std::vector<const AudioClip*> clips;
  for (std::string_view name : kGameClipNames) {
    std::string key(name);
    AudioClip* clip = assets.Find<AudioClip>(key);
    if (clip == nullptr) clip = &assets.GetOrCreate<AudioClip>(key, key, GameClipSamples(name), kSampleRate);
    clips.push_back(clip);
  }
  return clips;
}

}  // namespace bd
