#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace bd {

namespace {

Mix_Chunk* AsChunk(void* chunk) { return static_cast<Mix_Chunk*>(chunk); }

// Pitch in hundredths, the unit the cache keys on; never zero (the audio system keeps
// magnitudes at or above its minimum pitch).
int PitchKey(float pitch) {
  const int key = static_cast<int>(std::lround(pitch * 100.0f));
  if (key != 0) return key;
  return std::signbit(pitch) ? -1 : 1;
}

// `samples` (mono, `clipRate` Hz) played at `pitch` as interleaved 16-bit frames at `rate`
// Hz on `channels` outputs. Linear interpolation; a negative pitch reads the clip backwards.
std::vector<int16_t> Convert(const std::vector<float>& samples, int clipRate, float pitch, int rate,
                             int channels) {
  std::vector<int16_t> pcm;
  if (samples.empty()) return pcm;
  const double step = static_cast<double>(clipRate) * std::fabs(static_cast<double>(pitch)) / rate;
  const double last = static_cast<double>(samples.size() - 1);
  const auto frames = static_cast<size_t>(last / step) + 1;
  pcm.reserve(frames * static_cast<size_t>(channels));
  for (size_t frame = 0; frame < frames; ++frame) {
    double position = static_cast<double>(frame) * step;
    if (pitch < 0.0f) position = last - position;
    const auto index = static_cast<size_t>(position);
    const double fraction = position - static_cast<double>(index);
    const double next = index + 1 < samples.size() ? samples[index + 1] : samples[index];
    const double value = samples[index] + (next - samples[index]) * fraction;
    const auto sample = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
    for (int c = 0; c < channels; ++c) pcm.push_back(sample);
  }
  return pcm;
}

#if defined(__linux__)
// While SDL looks for a sound card, libasound prints its own errors straight to stderr (a
// machine without a card gets a screenful). This drops them while the device opens; the
// outcome is logged once by Open. ALSA's own printing comes back afterwards.
class QuietAlsaWhileOpening {
 public:
  QuietAlsaWhileOpening() {
    library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return;
    if (void* symbol = dlsym(library, "snd_lib_error_set_handler"))
      setHandler = reinterpret_cast<SetHandler>(symbol);
    if (setHandler != nullptr) setHandler(&Drop);
  }
  ~QuietAlsaWhileOpening() {
    if (setHandler != nullptr) setHandler(nullptr);  // null puts ALSA's own printing back
    if (library != nullptr) dlclose(library);
  }
  QuietAlsaWhileOpening(const QuietAlsaWhileOpening&) = delete;
  QuietAlsaWhileOpening& operator=(const QuietAlsaWhileOpening&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void Drop(const char*, int, const char*, int, const char*, ...) {}

  void* library = nullptr;
  SetHandler setHandler = nullptr;
};
#else
struct QuietAlsaWhileOpening {};
#endif

}  // namespace

// A clip converted for the device. Mix_QuickLoad_RAW does not copy, so the PCM lives here.
struct SdlAudioDevice::Chunk {
  std::vector<int16_t> pcm;
  Mix_Chunk* chunk = nullptr;
  const float* source = nullptr;  // the clip's samples when converted, to notice a changed clip
  size_t sourceSize = 0;
  uint64_t lastUse = 0;

  Chunk() = default;
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
  ~Chunk() {
    if (chunk != nullptr) Mix_FreeChunk(chunk);  // halts any channel still playing it
  }
};

std::unique_ptr<AudioDevice> SdlAudioDevice::Open() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietAlsaWhileOpening quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info("AUDIO: no audio device ({}); sound is off", SDL_GetError());
    return nullptr;
  }
  // The sample format is fixed at 16 bits; rate and channel count are the device's choice.
  if (Mix_OpenAudioDevice(kRequestedRate, AUDIO_S16SYS, 2, 1024, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    Log::Info("AUDIO: no audio device ({}); sound is off", Mix_GetError());
    // SDL's audio stays initialised: shutting it down after a failed open stalls start-up
    // for about a tenth of a second, and an idle subsystem costs nothing.
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || rate <= 0 || channels <= 0) {
    Log::Info("AUDIO: no audio device (the mixer opened at {} Hz, format {:#x}, {} channels); sound is off",
              rate, format, channels);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Info("AUDIO: {} Hz, {} channels on '{}'", rate, channels, driver != nullptr ? driver : "?");
  return std::unique_ptr<AudioDevice>(new SdlAudioDevice(rate, channels));
}

SdlAudioDevice::SdlAudioDevice(int rate, int outputChannels)
    : rate(rate), outputChannels(outputChannels), allocatedChannels(Mix_AllocateChannels(-1)) {}

SdlAudioDevice::~SdlAudioDevice() {
  Mix_HaltChannel(-1);
  pending.clear();
  chunks.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::EnsureChannel(int voice) {
  if (voice < allocatedChannels) return true;
  // Grow in steps so a run that makes voices one by one does not reallocate every time.
  allocatedChannels = Mix_AllocateChannels(std::max(voice + 1, allocatedChannels * 2));
  return voice < allocatedChannels;
}

bool SdlAudioDevice::ChunkInUse(const void* chunk) const {
  for (int channel = 0; channel < allocatedChannels; ++channel)
    if (Mix_GetChunk(channel) == chunk && Mix_Playing(channel) != 0) return true;
  return std::ranges::any_of(pending, [&](const auto& entry) { return entry.second.chunk == chunk; });
}

void SdlAudioDevice::MakeRoom() {
  while (chunks.size() >= kMaxCachedChunks) {
    auto oldest = chunks.end();
    for (auto it = chunks.begin(); it != chunks.end(); ++it)
      if (!ChunkInUse(it->second->chunk) &&
          (oldest == chunks.end() || it->second->lastUse < oldest->second->lastUse))
        oldest = it;
    if (oldest == chunks.end()) return;  // every cached clip is sounding; grow for now
    chunks.erase(oldest);
  }
}

void* SdlAudioDevice::ChunkFor(const AudioClip& clip, float pitch) {
  const ChunkKey key{&clip, PitchKey(pitch)};
  auto found = chunks.find(key);
  // A clip asset is never edited in place, but a new clip may reuse a dropped one's address.
  if (found != chunks.end() && (found->second->source != clip.Samples().data() ||
                                found->second->sourceSize != clip.Samples().size())) {
    const void* stale = found->second->chunk;
    std::erase_if(pending, [&](const auto& entry) { return entry.second.chunk == stale; });
    chunks.erase(found);
    found = chunks.end();
  }
  if (found == chunks.end()) {
    MakeRoom();
    auto made = std::make_unique<Chunk>();
    made->pcm = Convert(clip.Samples(), clip.SampleRate(), static_cast<float>(key.second) / 100.0f, rate,
                        outputChannels);
    made->source = clip.Samples().data();
    made->sourceSize = clip.Samples().size();
    if (made->pcm.empty()) return nullptr;  // an empty clip: nothing to sound
    made->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(made->pcm.data()),
                                    static_cast<Uint32>(made->pcm.size() * sizeof(int16_t)));
    if (made->chunk == nullptr) {
      if (!playFailureLogged)
        Log::Warning("AUDIO: cannot load '{}' into the mixer ({})", clip.Name(), Mix_GetError());
      playFailureLogged = true;
      return nullptr;
    }
    found = chunks.emplace(key, std::move(made)).first;
  }
  found->second->lastUse = ++useClock;
  return found->second->chunk;
}

void SdlAudioDevice::Start(int voice, void* chunk, float volume) {
  Mix_Volume(voice, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
  if (Mix_PlayChannel(voice, AsChunk(chunk), 0) < 0 && !playFailureLogged) {
    Log::Warning("AUDIO: the mixer cannot play on voice {} ({})", voice, Mix_GetError());
    playFailureLogged = true;
  }
}

void SdlAudioDevice::Play(int voice, const AudioClip& clip, float pitch, float volume) {
  if (voice < 0 || !EnsureChannel(voice)) {
    if (!playFailureLogged) Log::Warning("AUDIO: the mixer has no channel for voice {}", voice);
    playFailureLogged = true;
    return;
  }
  Mix_HaltChannel(voice);  // the voice's previous sound is cut off in any case
  pending.erase(voice);
  void* chunk = ChunkFor(clip, pitch);
  if (chunk == nullptr) return;
  if (paused) {
    pending[voice] = {chunk, volume};
    return;
  }
  Start(voice, chunk, volume);
}

void SdlAudioDevice::Stop(int voice) {
  pending.erase(voice);
  if (voice >= 0 && voice < allocatedChannels) Mix_HaltChannel(voice);
}

bool SdlAudioDevice::IsPlaying(int voice) const {
  if (pending.contains(voice)) return true;
  // Paused channels count as playing, as the pause asks.
  return voice >= 0 && voice < allocatedChannels && Mix_Playing(voice) != 0;
}

void SdlAudioDevice::SetPaused(bool value) {
  if (paused == value) return;
  paused = value;
  if (paused) {
    Mix_Pause(-1);
    return;
  }
  Mix_Resume(-1);
  for (const auto& [voice, play] : std::exchange(pending, {})) Start(voice, play.chunk, play.volume);
}

}  // namespace bd
