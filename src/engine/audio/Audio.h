#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace bd {

/// A sound effect: mono float samples in [-1, 1] at `sampleRate` Hz. Owned by the
/// application's assets, so scene objects may point at it for the whole run.
class AudioClip : public Object {
 public:
  /// A rate below 1 Hz is taken as 1 Hz.
  AudioClip(std::string name, std::vector<float> samples, int sampleRate);
  const std::string& Name() const { return name; }
  /// Length in seconds at pitch 1; 0 for an empty clip.
  float Duration() const;
  const std::vector<float>& Samples() const { return samples; }
  /// Samples per second (Hz), at least 1.
  int SampleRate() const { return sampleRate; }

 private:
  std::string name;
  std::vector<float> samples;
  int sampleRate;
};

/// Where sound goes: a mixer with one channel per voice, or nothing. The audio system
/// hands it checked values only (a known voice, pitch in ±[kMinPitch, kMaxPitch], volume in [0, 1]).
/// While the global pause is on nothing may sound, and a voice keeps its place in its clip:
/// a voice started during the pause starts silent and sounds from its beginning once unpaused.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// Starts `clip` on `voice` from its beginning, cutting off whatever that voice was playing.
  virtual void Play(int voice, const AudioClip& clip, float pitch, float volume) = 0;
  /// Silences `voice` at once; a silent voice is left alone.
  virtual void Stop(int voice) = 0;
  /// True from `Play` until the clip has run out or `Stop`; stays true, frozen, during the pause.
  virtual bool IsPlaying(int voice) const = 0;
  /// Global pause of every voice (sounds switched off); unpausing resumes where they were.
  virtual void SetPaused(bool paused) = 0;
  /// Once per frame with the frame's unscaled seconds; a device that keeps its own time
  /// (a real mixer) ignores it.
  virtual void Advance(float /*realSeconds*/) {}
};

/// One sound that was asked to play, as it was handed to the device (checked values).
struct PlayedSound {
  int voice;
  std::string clip;  // the clip's name
  float pitch;
  float volume;
  bool audible;  // false while the global pause was on
};

/// The game's audio output: voices, the global pause and a record of what played. Every
/// backend keeps the record, so headless runs and tests can see what would have sounded.
class AudioSystem {
 public:
  /// Pitch magnitudes are kept within these bounds; a negative pitch plays backwards.
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 3.0f;
  /// The record keeps at least this many of the latest plays, and drops the oldest block
  /// once it holds twice as many, so a long run does not grow without bound.
  static constexpr size_t kRecordKeep = 4096;

  /// A null device (keeps time, makes no sound) is used when `device` is null.
  explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// A new voice for an `AudioSource`; voices are numbered 0, 1, 2... for the run.
  int CreateVoice() { return nextVoice++; }
  /// Records the play, then starts `clip` on `voice` (cutting it off). A pitch or volume that
  /// is not finite is logged and played as 1; out-of-range values are clamped.
  void Play(int voice, const AudioClip& clip, float pitch, float volume);
  /// Silences `voice`; unknown voices are ignored.
  void Stop(int voice);
  /// Whether `voice` is still in its clip (also while paused); false for unknown voices.
  bool IsPlaying(int voice) const;
  /// The global pause: while on, plays are recorded as inaudible and nothing sounds.
  void SetPaused(bool value);
  /// Whether the run has a sound output. A window whose audio device did not open says no;
  /// the settings show it. Headless runs and tests keep the default (their device records).
  void SetOutputAvailable(bool value) { outputAvailable = value; }
  bool OutputAvailable() const { return outputAvailable; }
  bool IsPaused() const { return paused; }
  /// The latest plays, oldest first (see `kRecordKeep`).
  const std::vector<PlayedSound>& Played() const { return played; }
  /// Every play since the start (or the last `ClearPlayed`), including dropped records.
  uint64_t PlayedCount() const { return playedCount; }
  void ClearPlayed();
  /// Engine only: called once per frame with unscaled seconds; passes the time to the device.
  void AdvanceInternal(float realSeconds);

 private:
  bool IsKnownVoice(int voice) const { return voice >= 0 && voice < nextVoice; }

  std::unique_ptr<AudioDevice> device;
  std::vector<PlayedSound> played;
  uint64_t playedCount = 0;
  int nextVoice = 0;
  bool paused = false;
  bool outputAvailable = true;
};

}  // namespace bd
