#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace bd {

/// Mixes voices of 16-bit interleaved PCM into one output with headroom and a peak limiter,
/// so a burst of sounds at once gets quieter for a moment instead of clipping. Each voice is
/// scaled by its volume and by `headroom`; their sum goes through a limiter whose gain drops at
/// once to keep every sample at or below `ceiling` and recovers over `releaseSeconds`. The
/// control calls come from the main thread and `Mix` from the audio thread; a lock keeps them
/// apart (held for one `Mix` call, a few milliseconds of sound).
class VoiceMixer {
 public:
  using Pcm = std::shared_ptr<const std::vector<int16_t>>;

  struct Settings {
    /// Gain of every voice before the sum: room for a few sounds at full volume at once.
    float headroom = 0.5f;
    /// Highest output level, as a share of full scale (about -1 dBFS).
    float ceiling = 0.89f;
    /// Seconds the limiter takes to recover (time constant).
    float releaseSeconds = 0.15f;
  };

  /// `channels` interleaved outputs at `rate` Hz; both at least 1.
  VoiceMixer(int rate, int channels, Settings settings);
  VoiceMixer(int rate, int channels) : VoiceMixer(rate, channels, Settings{}) {}

  /// Starts `pcm` (interleaved in the output's channel count) on `voice` from its beginning
  /// at `volume` (0 to 1), cutting off what the voice played. Null or empty PCM only stops it.
  void Play(int voice, Pcm pcm, float volume);
  void Stop(int voice);
  /// True from `Play` until the voice's PCM has run out or `Stop`; also while paused.
  bool IsPlaying(int voice) const;
  /// While paused the output is silent and every voice keeps its place.
  void SetPaused(bool paused);
  /// Fills `frames` frames of `out` (frames × channels samples).
  void Mix(int16_t* out, size_t frames);
  /// The limiter's gain now (1: no reduction).
  float LimiterGain() const;

  /// Samples at full scale (±32767 or -32768): the ones a mix has clipped.
  static size_t CountFullScale(const int16_t* samples, size_t count);

 private:
  struct Voice {
    Pcm pcm;
    size_t position = 0;  // samples into pcm
    float volume = 1.0f;
  };

  int channels;
  Settings settings;
  float releaseStep;  // share of the way back to 1 per frame
  mutable std::mutex lock;
  std::map<int, Voice> voices;
  bool paused = false;
  float gain = 1.0f;
  std::vector<float> sum;  // one frame, one value per channel
};

}  // namespace bd
