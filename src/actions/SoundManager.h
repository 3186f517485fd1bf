#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Component.h"

namespace bd {

/// Plays the game's short sound effects by number through a fixed set of voices taken in
/// turn, so several effects can sound at once: with N voices the N latest effects sound
/// together and the next one cuts off the oldest. Effects: 0 purchase, 1 blast,
/// 2 navigation, 3 level-up, 4 reward. Sounds switched off pause the whole audio output, so
/// nothing here tests a setting.
class SoundManager : public Component {
 public:
  /// The published instance; the last one woken wins. Empty once that object is destroyed.
  inline static Ref<SoundManager> Instance;

  std::vector<Ref<AudioSource>> sfxSource;  // the voices; at least one
  int currentAudioSource = 0;               // effects played so far; never reset
  std::vector<const AudioClip*> sfx;        // the effects by index (application assets)
  std::vector<const AudioClip*> kivoSFX;    // a second set of clips, not played from here

  void Awake() override;

  /// Plays `sfx[index]` at pitch 1 and volume 1.
  void PlaySoundByIndex(int index);
  /// Plays `sfx[index]` at `pitch` and volume 1.
  void PlaySoundByIndexAndPitch(int index, float pitch);
  /// Plays `sfx[index]` on the next voice in turn, cutting off what that voice was playing.
  /// An index outside `sfx`, no voices or a missing voice is a scene-setup error.
  void PlaySoundByIndexAndPitchAndVolume(int index, float pitch, float volume);
};

}  // namespace bd
