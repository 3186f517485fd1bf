/*
 * Passes sound requests from scene components to an output device and keeps a log of them. A
 * source holds a voice number, given to it when it wakes, and sends its requests through the
 * engine's audio system, which records each play and forwards it. With no device supplied, a
 * silent one counts down the seconds left per voice, so code that waits for a sound to end still
 * works.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <map>

#include "platform/Engine.h"

namespace bd {
namespace {

// Keeps time per voice so `IsPlaying` answers as a mixer would, without any output.
class NullAudioDevice final : public AudioDevice {
 public:
  void Play(int voice, const AudioClip& clip, float pitch, float /*volume*/) override {
    // A 2 second clip at pitch 2 lasts 1 second; the floor of 0.01 keeps a zero or negative pitch
    // from breaking the division.
    remaining[voice] = clip.Duration() / std::max(pitch, 0.01f);
  }
  void Stop(int voice) override { remaining.erase(voice); }
  bool IsPlaying(int voice) const override {
    auto found = remaining.find(voice);
    return found != remaining.end() && found->second > 0.0f;
  }
  void SetPaused(bool value) override { paused = value; }
  void Advance(float seconds) {
    if (paused) return;
    // Finished voices stay in the map at or below zero, which `IsPlaying` reads as silent.
    for (auto& [voice, left] : remaining) left -= seconds;
  }

 private:
  std::map<int, float> remaining;
  bool paused = false;
};

}  // namespace

// A rate below 1 becomes 1, so `Duration` never divides by zero.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name(std::move(name)), samples(std::move(samples)), sampleRate(std::max(sampleRate, 1)) {}

float AudioClip::Duration() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device)
    : device(device ? std::move(device) : std::make_unique<NullAudioDevice>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Play(int voice, const AudioClip& clip, float pitch, float volume) {
  // Logged even during the pause, with `audible` fixed at this moment.
  played.push_back({voice, clip.Name(), pitch, volume, !paused});
  device->Play(voice, clip, pitch, volume);
}

void AudioSystem::Stop(int voice) { device->Stop(voice); }

bool AudioSystem::IsPlaying(int voice) const { return device->IsPlaying(voice); }

void AudioSystem::SetPaused(bool value) {
  paused = value;
  device->SetPaused(value);
}

void AudioSystem::AdvanceInternal(float realSeconds) {
  // With any other device the cast gives null and no time is advanced here.
  if (auto* null = dynamic_cast<NullAudioDevice*>(device.get())) null->Advance(realSeconds);
}

void AudioSource::Awake() { voice = GetEngine().Audio().CreateVoice(); }

void AudioSource::Play() {
  if (clip == nullptr || voice < 0) return;
  GetEngine().Audio().Play(voice, *clip, pitch, volume);
}

void AudioSource::Stop() {
  if (voice >= 0) GetEngine().Audio().Stop(voice);
}

bool AudioSource::IsPlaying() const { return voice >= 0 && GetEngine().Audio().IsPlaying(voice); }

}  // namespace bd
