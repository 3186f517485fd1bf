#include "engine/scene/AudioSource.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

void AudioSource::Awake() {
  if (voice < 0) voice = GetEngine().Audio().CreateVoice();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
  if (clip == nullptr || !IsAlive()) return;
  if (!IsActiveAndEnabled()) {
    // Disabling silences a source, so a disabled one must not start a sound nothing would stop.
    Log::Warning("AUDIO: cannot play a disabled audio source on '{}'", GetGameObject().name);
    return;
  }
  // A source played before it woke (built inside a build scope) still gets its voice.
  if (voice < 0) voice = GetEngine().Audio().CreateVoice();
  GetEngine().Audio().Play(voice, *clip, pitch, volume);
}

void AudioSource::Stop() {
  if (voice >= 0) GetEngine().Audio().Stop(voice);
}

bool AudioSource::IsPlaying() const { return voice >= 0 && GetEngine().Audio().IsPlaying(voice); }

}  // namespace bd
