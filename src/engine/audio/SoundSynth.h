#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Assets.h"

namespace bd {

/// The shape of a synthesised tone.
enum class Waveform {
  Sine,
  Triangle,
  Noise,  // white noise through a low pass; the frequency is the cut-off
};

/// One voice of a synthesised sound, placed in time. Frequencies glide exponentially from
/// `startHz` to `endHz`. The loudness rises linearly over `attack`, falls exponentially with
/// time constant `decay` (0: holds), and fades linearly to silence over the last `release`,
/// so every tone starts and ends at zero and nothing clicks.
struct Tone {
  Waveform wave = Waveform::Sine;
  float startHz = 440.0f;  // Hz
  float endHz = 440.0f;    // Hz
  float start = 0.0f;      // seconds into the clip
  float length = 0.1f;     // seconds
  float gain = 1.0f;       // relative loudness before the clip is scaled to its peak
  float attack = 0.005f;   // seconds
  float decay = 0.0f;      // seconds (exponential time constant); 0 holds the level
  float release = 0.01f;   // seconds
};

/// Makes the game's sound effects in code at start, so no sound files ship. Output is mono
/// float at `kSampleRate`, in [-1, 1], and the same on every run (noise has a fixed seed).
class SoundSynth {
 public:
  static constexpr int kSampleRate = 44100;
  /// The game's clips, in this order: the five effects (purchase, blast, navigation,
  /// level-up, reward; the order of their sound indices) and the coin effect's two sounds.
  static constexpr std::array<std::string_view, 7> kGameClipNames = {
      "purchase", "blast", "navigation", "levelup", "reward", "coin_fly", "coin_land"};

  /// Mixes `tones` and scales the result so its largest sample is `peak` (0 to 1). Tones with
  /// a non-positive length or frequency are skipped; no tones give an empty buffer.
  static std::vector<float> Render(std::span<const Tone> tones, float peak);
  /// The asset `name` rendered from `tones`; an existing clip of that name is returned as is.
  static AudioClip& MakeClip(Assets& assets, const std::string& name, std::span<const Tone> tones,
                             float peak);
  /// The samples of the game clip `name` (see `kGameClipNames`); empty for other names.
  static std::vector<float> GameClipSamples(std::string_view name);
  /// Creates every game clip in `assets` (keeping ones already there) and returns them in the
  /// order of `kGameClipNames`.
  static std::vector<const AudioClip*> LoadGameClips(Assets& assets);
};

}  // namespace bd
