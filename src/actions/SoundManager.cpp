/*
 * Plays sound effects on a rotating set of voices. The two shorter play methods fill in default
 * pitch and volume and end in the full one, which alone picks a voice and advances the counter.
 */
#include "actions/SoundManager.h"

#include <cassert>

namespace bd {

void SoundManager::Awake() { Instance = this; }

void SoundManager::PlaySoundByIndex(int index) { PlaySoundByIndexAndPitchAndVolume(index, 1.0f, 1.0f); }

void SoundManager::PlaySoundByIndexAndPitch(int index, float pitch) {
  PlaySoundByIndexAndPitchAndVolume(index, pitch, 1.0f);
}

void SoundManager::PlaySoundByIndexAndPitchAndVolume(int index, float pitch, float volume) {
  assert(!sfxSource.empty() && "SoundManager: sfxSource holds no voices");
  assert(index >= 0 && index < static_cast<int>(sfx.size()) && "SoundManager: sound index outside sfx");
  // A bad index or an empty voice list returns before the counter moves, so it uses up no turn.
  if (sfxSource.empty() || index < 0 || index >= static_cast<int>(sfx.size())) return;

  // The count only grows; unsigned arithmetic keeps it defined should it ever wrap.
  const auto count = static_cast<unsigned>(currentAudioSource);
  // With 3 voices, counts 0, 1, 2, 3 pick voices 0, 1, 2, 0.
  AudioSource* voice = sfxSource[count % sfxSource.size()].Get();
  assert(voice != nullptr && "SoundManager: a voice in sfxSource is missing or destroyed");
  if (voice != nullptr) {
    voice->pitch = pitch;
    voice->volume = volume;
    voice->clip = sfx[static_cast<size_t>(index)];
    voice->Play();
  }
  // Advances past a missing voice too, so the next effect tries the following one.
  currentAudioSource = static_cast<int>(count + 1u);
}

}  // namespace bd
