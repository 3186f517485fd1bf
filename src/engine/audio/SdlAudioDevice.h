#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/VoiceMixer.h"

namespace bd {

/// Sound through SDL2_mixer's output: each clip converted once to 16-bit PCM at the device's
/// rate, with a pitched copy per (clip, pitch to the nearest 0.01) kept in a bounded cache, and
/// every voice mixed by a `VoiceMixer` (headroom and a limiter, so bursts of sounds do not clip)
/// hooked into the mixer's output. The global pause silences the output and keeps every voice
/// where it was; a play asked for during the pause starts from its beginning when it ends.
class SdlAudioDevice final : public AudioDevice {
 public:
  /// Most converted clips kept at once; the least recently played one makes room (a voice
  /// still sounding keeps its samples).
  static constexpr size_t kMaxCachedChunks = 96;
  /// Output sample rate asked of the device (Hz); the device may choose another.
  static constexpr int kRequestedRate = 44100;

  /// Opens the default audio output. Null, with one "AUDIO: no audio device (...); sound is
  /// off" log line, when there is none (CI, containers, headless machines).
  static std::unique_ptr<AudioDevice> Open();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void Play(int voice, const AudioClip& clip, float pitch, float volume) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetPaused(bool paused) override;

  /// Converted clips currently cached.
  size_t CachedChunks() const { return chunks.size(); }

 private:
  // A clip converted for the device.
  struct Chunk {
    VoiceMixer::Pcm pcm;
    const float* source = nullptr;  // the clip's samples when converted, to notice a changed clip
    size_t sourceSize = 0;
    uint64_t lastUse = 0;
  };
  // A clip at a pitch rounded to hundredths (negative: backwards).
  using ChunkKey = std::pair<const AudioClip*, int>;

  SdlAudioDevice(int rate, int outputChannels);
  // The audio thread's fill of the output (SDL_mixer's music hook).
  static void MixInternal(void* self, uint8_t* stream, int bytes);
  VoiceMixer::Pcm PcmFor(const AudioClip& clip, float pitch);
  void MakeRoom();

  int rate;
  int outputChannels;
  std::unique_ptr<VoiceMixer> mixer;
  uint64_t useClock = 0;
  std::map<ChunkKey, Chunk> chunks;
};

}  // namespace bd
