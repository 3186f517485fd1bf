#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace bd {

/// A sound effect: mono float samples at `sampleRate`. Owned by the application's assets.
class AudioClip : public Object {
 public:
  AudioClip(std::string name, std::vector<float> samples, int sampleRate);
  const std::string& Name() const { return name; }
  /// Length in seconds at pitch 1.
  float Duration() const;
  const std::vector<float>& Samples() const { return samples; }
  int SampleRate() const { return sampleRate; }

 private:
  std::string name;
  std::vector<float> samples;
  int sampleRate;
};

/// Where sound goes: a mixer with one channel per voice, or nothing.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// Starts `clip` on `voice`, cutting off whatever that voice was playing.
  virtual void Play(int voice, const AudioClip& clip, float pitch, float volume) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  /// Global pause of every voice (sounds switched off).
  virtual void SetPaused(bool paused) = 0;
};

/// One sound that was asked to play; kept by every backend for tests and reports.
struct PlayedSound {
  int voice;
  std::string clip;
  float pitch;
  float volume;
  bool audible;  // false while the global pause was on
};

/// The game's audio output: voices, the global pause and a record of what played.
class AudioSystem {
 public:
  /// A null device is used when `device` is null.
  explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
  ~AudioSystem();

  /// A new voice for an `AudioSource`.
  int CreateVoice() { return nextVoice++; }
  void Play(int voice, const AudioClip& clip, float pitch, float volume);
  void Stop(int voice);
  bool IsPlaying(int voice) const;
  void SetPaused(bool value);
  bool IsPaused() const { return paused; }
  const std::vector<PlayedSound>& Played() const { return played; }
  void ClearPlayed() { played.clear(); }
  /// Engine only: advances the null device's clock.
  void AdvanceInternal(float realSeconds);

 private:
  std::unique_ptr<AudioDevice> device;
  std::vector<PlayedSound> played;
  int nextVoice = 0;
  bool paused = false;
};

/// A voice in the scene: clip, pitch and volume, then `Play`.
class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;  // an application asset; outlives scenes
  float pitch = 1.0f;
  float volume = 1.0f;

  void Play();
  void Stop();
  bool IsPlaying() const;
  int Voice() const { return voice; }

  void Awake() override;

 private:
  int voice = -1;
};

}  // namespace bd
