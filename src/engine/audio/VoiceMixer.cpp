/*
 * Sums the 16-bit samples of all sounding voices into one output, scaled by a headroom factor and
 * held under a ceiling by a limiter. Play and Stop edit the voice map while Mix, run from the
 * audio thread, walks it and drops sounds that have ended, so one lock guards map, pause flag and
 * gain. A voice counts as playing exactly while it has an entry.
 */
#include "engine/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bd {
namespace {

constexpr float kFullScale = 32767.0f;

float Checked(float value, float low, float high, float fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

}  // namespace

VoiceMixer::VoiceMixer(int rate, int outputChannels, Settings chosen)
    : channels(std::max(outputChannels, 1)), settings(chosen) {
  settings.headroom = Checked(settings.headroom, 0.0f, 1.0f, 0.5f);
  settings.ceiling = Checked(settings.ceiling, 0.01f, 1.0f, 0.89f);
  settings.releaseSeconds = Checked(settings.releaseSeconds, 0.001f, 10.0f, 0.15f);
  // Share of the gap to full gain recovered per frame: about 63% over `releaseSeconds`. At 44100
  // Hz and 0.15 s that is 1 - exp(-1/6615), roughly 0.00015.
  releaseStep = 1.0f - std::exp(-1.0f / (static_cast<float>(std::max(rate, 1)) * settings.releaseSeconds));
  sum.assign(static_cast<size_t>(channels), 0.0f);
}

void VoiceMixer::Play(int voice, Pcm pcm, float volume) {
  std::lock_guard guard(lock);
  // Mix dereferences every entry's samples, so null never enters the map.
  if (!pcm || pcm->empty()) {
    voices.erase(voice);
    return;
  }
  voices[voice] = Voice{std::move(pcm), 0, Checked(volume, 0.0f, 1.0f, 1.0f)};
}

void VoiceMixer::Stop(int voice) {
  std::lock_guard guard(lock);
  voices.erase(voice);
}

bool VoiceMixer::IsPlaying(int voice) const {
  std::lock_guard guard(lock);
  return voices.contains(voice);
}

void VoiceMixer::SetPaused(bool value) {
  std::lock_guard guard(lock);
  paused = value;
}

float VoiceMixer::LimiterGain() const {
  std::lock_guard guard(lock);
  return gain;
}

void VoiceMixer::Mix(int16_t* out, size_t frames) {
  std::lock_guard guard(lock);
  const auto width = static_cast<size_t>(channels);
  // Returning before the loop freezes positions and limiter gain alike.
  if (paused) {
    std::fill(out, out + frames * width, int16_t{0});
    return;
  }
  for (size_t frame = 0; frame < frames; ++frame) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (auto it = voices.begin(); it != voices.end();) {
      Voice& voice = it->second;
      const std::vector<int16_t>& pcm = *voice.pcm;
      const float scale = voice.volume * settings.headroom / kFullScale;
      // `position` counts interleaved samples, not frames, so the data must have this mixer's
      // channel count.
      for (size_t c = 0; c < width && voice.position < pcm.size(); ++c, ++voice.position)
        sum[c] += static_cast<float>(pcm[voice.position]) * scale;
      it = voice.position >= pcm.size() ? voices.erase(it) : std::next(it);
    }
    float peak = 0.0f;
    for (float value : sum) peak = std::max(peak, std::fabs(value));
    // Down at once to what keeps this frame under the ceiling, back up slowly.
    const float needed = peak > settings.ceiling ? settings.ceiling / peak : 1.0f;
    // Three full-scale voices at headroom 0.5 peak at 1.5; a 0.89 ceiling needs gain 0.593,
    // applied within this very frame.
    gain = std::min(needed, gain + (1.0f - gain) * releaseStep);
    for (size_t c = 0; c < width; ++c)
      out[frame * width + c] =
          static_cast<int16_t>(std::lround(std::clamp(sum[c] * gain, -1.0f, 1.0f) * kFullScale));
  }
}

size_t VoiceMixer::CountFullScale(const int16_t* samples, size_t count) {
  // Mix scales by 32767, so its negative limit is -32767.
  return static_cast<size_t>(
      std::count_if(samples, samples + count, [](int16_t s) { return s >= 32767 || s <= -32767; }));
}

}  // namespace bd
