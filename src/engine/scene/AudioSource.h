#pragma once

#include "engine/audio/Audio.h"
#include "engine/scene/Component.h"

namespace bd {

/// A voice in the scene: set `clip`, `pitch` and `volume`, then `Play`. Playing again cuts
/// off the previous sound of this source. Disabling or destroying the source silences it.
class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;  // an application asset; outlives scenes. Null: Play does nothing
  float pitch = 1.0f;               // playback speed; 1 is the clip as recorded
  float volume = 1.0f;              // 0 (silent) to 1 (as recorded)

  /// Starts `clip` from its beginning with the current pitch and volume. Without a clip it does
  /// nothing; on a disabled source or inactive object it logs a warning and does nothing.
  void Play();
  /// Silences this source.
  void Stop();
  /// True while this source's last clip has not run out or been stopped.
  bool IsPlaying() const;
  /// The engine voice behind this source; -1 before it woke or first played.
  int Voice() const { return voice; }

  void Awake() override;
  void OnDisable() override;

 private:
  int voice = -1;
};

}  // namespace bd
