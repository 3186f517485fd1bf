#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"

namespace bd {

/// Sound through SDL2_mixer: one mixer channel per voice (channels are added as voices
/// appear), each clip converted once to 16-bit PCM at the device's rate, with a pitched copy
/// per (clip, pitch to the nearest 0.01) kept in a bounded cache. The global pause pauses
/// every channel; a play asked for during the pause waits and starts from its beginning
/// when the pause ends.
class SdlAudioDevice final : public AudioDevice {
 public:
  /// Most converted clips kept at once; the least recently played one that is not sounding
  /// makes room.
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
  struct Chunk;
  // A clip at a pitch rounded to hundredths (negative: backwards).
  using ChunkKey = std::pair<const AudioClip*, int>;
  struct PendingPlay {
    void* chunk;  // Mix_Chunk, alive while cached
    float volume;
  };

  SdlAudioDevice(int rate, int outputChannels);
  void* ChunkFor(const AudioClip& clip, float pitch);  // Mix_Chunk, or null when it cannot be made
  void MakeRoom();
  bool ChunkInUse(const void* chunk) const;
  bool EnsureChannel(int voice);
  void Start(int voice, void* chunk, float volume);

  int rate;
  int outputChannels;
  int allocatedChannels = 0;
  bool paused = false;
  bool playFailureLogged = false;
  uint64_t useClock = 0;
  std::map<ChunkKey, std::unique_ptr<Chunk>> chunks;
  std::map<int, PendingPlay> pending;  // plays waiting for the pause to end, by voice
};

}  // namespace bd
