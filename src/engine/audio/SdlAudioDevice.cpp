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
    : rate(rate), outputChannels(outputChannels), mixer(std::make_unique<VoiceMixer>(rate, outputChannels)) {
  // Every voice is mixed by our own mixer, with headroom and a limiter; SDL_mixer's channels,
  // which add up with clipping, stay unused.
  Mix_HookMusic(&SdlAudioDevice::MixInternal, this);
}

SdlAudioDevice::~SdlAudioDevice() {
  Mix_HookMusic(nullptr, nullptr);  // waits for a running callback: the mixer is not in use after
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::MixInternal(void* self, uint8_t* stream, int bytes) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  const auto samples = static_cast<size_t>(std::max(bytes, 0)) / sizeof(int16_t);
  device->mixer->Mix(reinterpret_cast<int16_t*>(stream),
                     samples / static_cast<size_t>(device->outputChannels));
}

void SdlAudioDevice::MakeRoom() {
  while (chunks.size() >= kMaxCachedChunks) {
    auto oldest = std::min_element(chunks.begin(), chunks.end(), [](const auto& a, const auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    chunks.erase(oldest);  // a voice still sounding keeps its own share of the samples
  }
}

VoiceMixer::Pcm SdlAudioDevice::PcmFor(const AudioClip& clip, float pitch) {
  const ChunkKey key{&clip, PitchKey(pitch)};
  auto found = chunks.find(key);
  // A clip asset is never edited in place, but a new clip may reuse a dropped one's address.
  if (found != chunks.end() &&
      (found->second.source != clip.Samples().data() || found->second.sourceSize != clip.Samples().size())) {
    chunks.erase(found);
    found = chunks.end();
  }
  if (found == chunks.end()) {
    MakeRoom();
    Chunk made;
    made.pcm = std::make_shared<const std::vector<int16_t>>(Convert(
        clip.Samples(), clip.SampleRate(), static_cast<float>(key.second) / 100.0f, rate, outputChannels));
    made.source = clip.Samples().data();
    made.sourceSize = clip.Samples().size();
    found = chunks.emplace(key, std::move(made)).first;
  }
  found->second.lastUse = ++useClock;
  return found->second.pcm;
}

void SdlAudioDevice::Play(int voice, const AudioClip& clip, float pitch, float volume) {
  // The voice's previous sound is cut off in any case; an empty clip leaves it silent.
  mixer->Play(voice, PcmFor(clip, pitch), volume);
}

void SdlAudioDevice::Stop(int voice) { mixer->Stop(voice); }

bool SdlAudioDevice::IsPlaying(int voice) const { return mixer->IsPlaying(voice); }

void SdlAudioDevice::SetPaused(bool value) { mixer->SetPaused(value); }

}  // namespace bd
