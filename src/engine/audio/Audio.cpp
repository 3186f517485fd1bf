#include "engine/audio/Audio.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace bd {
namespace {

// Keeps time per voice so `IsPlaying` answers as a mixer would, without any output.
// Time runs only while unpaused, so a voice keeps its place across the pause. Voices are
// small numbers handed out in turn, so the time left is kept by voice number.
class NullAudioDevice final : public AudioDevice {
 public:
  void Play(int voice, const AudioClip& clip, float pitch, float /*volume*/) override {
    if (voice < 0) return;
    const auto index = static_cast<size_t>(voice);
    if (index >= remaining.size()) remaining.resize(index + 1, 0.0);
    remaining[index] = static_cast<double>(clip.Duration()) / std::fabs(static_cast<double>(pitch));
  }
  void Stop(int voice) override {
    if (voice >= 0 && static_cast<size_t>(voice) < remaining.size())
      remaining[static_cast<size_t>(voice)] = 0.0;
  }
  bool IsPlaying(int voice) const override {
    return voice >= 0 && static_cast<size_t>(voice) < remaining.size() &&
           remaining[static_cast<size_t>(voice)] > 0.0;
  }
  void SetPaused(bool value) override { paused = value; }
  void Advance(float realSeconds) override {
    if (paused || !(realSeconds > 0.0f)) return;
    for (double& left : remaining)
      if (left > 0.0) left = std::max(0.0, left - realSeconds);
  }

 private:
  std::vector<double> remaining;  // seconds of clip left per voice; 0 when silent
  bool paused = false;
};

float CheckedPitch(float pitch) {
  if (!std::isfinite(pitch)) {
    Log::Warning("AUDIO: pitch {} is not a number; playing at pitch 1", pitch);
    return 1.0f;
  }
  float magnitude = std::clamp(std::fabs(pitch), AudioSystem::kMinPitch, AudioSystem::kMaxPitch);
  return std::signbit(pitch) ? -magnitude : magnitude;
}

float CheckedVolume(float volume) {
  if (!std::isfinite(volume)) {
    Log::Warning("AUDIO: volume {} is not a number; playing at volume 1", volume);
    return 1.0f;
  }
  return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name(std::move(name)), samples(std::move(samples)), sampleRate(std::max(sampleRate, 1)) {}

float AudioClip::Duration() const {
  return static_cast<float>(static_cast<double>(samples.size()) / static_cast<double>(sampleRate));
}

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device)
    : device(device ? std::move(device) : std::make_unique<NullAudioDevice>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Play(int voice, const AudioClip& clip, float pitch, float volume) {
  assert(IsKnownVoice(voice) && "AudioSystem: Play on a voice that CreateVoice never gave out");
  if (!IsKnownVoice(voice)) return;
  pitch = CheckedPitch(pitch);
  volume = CheckedVolume(volume);
  if (played.size() >= 2 * kRecordKeep) played.erase(played.begin(), played.begin() + kRecordKeep);
  played.emplace_back(voice, clip.Name(), pitch, volume, !paused);  // built in place: one copy of the name
  ++playedCount;
  device->Play(voice, clip, pitch, volume);
}

void AudioSystem::Stop(int voice) {
  if (IsKnownVoice(voice)) device->Stop(voice);
}

bool AudioSystem::IsPlaying(int voice) const { return IsKnownVoice(voice) && device->IsPlaying(voice); }

void AudioSystem::SetPaused(bool value) {
  if (paused == value) return;
  paused = value;
  device->SetPaused(value);
}

void AudioSystem::ClearPlayed() {
  played.clear();
  playedCount = 0;
}

void AudioSystem::AdvanceInternal(float realSeconds) { device->Advance(realSeconds); }

}  // namespace bd
