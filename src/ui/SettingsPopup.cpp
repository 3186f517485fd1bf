/*
 * Carries two inverted choices between the preference store, the engine's haptics and audio, and
 * two toggle pictures. On creation the stored values are read and applied first, then the pictures
 * are set from them. A click flips one flag, applies it, redraws, saves both flags and raises its
 * event last, so a listener finds the engine, pictures and store already up to date.
 */
#include "ui/SettingsPopup.h"

#include "core/EventArgs.h"
#include "engine/scene/Engine.h"
#include "ui/CanvasGroupVisibility.h"

namespace bd {

void SettingsPopup::Awake() {
  // Its visibility stays what the scene gave it.
  LoadData();
  UpdateUI();
}

void SettingsPopup::LoadData() {
  Engine& engine = GetEngine();
  PreferenceStore& prefs = engine.Prefs();
  vibrationState = prefs.GetInt(kVibrationsKey, 0) == 1;
  soundState = prefs.GetInt(kSoundsKey, 0) == 1;
  // The haptics switch expects true for on while the flag is true for off, hence the negation; the
  // audio pause takes its flag unchanged.
  engine.Haptics().SetEnabled(!vibrationState);
  engine.Audio().SetPaused(soundState);
}

void SettingsPopup::SaveData() {
  PreferenceStore& prefs = GetEngine().Prefs();
  prefs.SetInt(kVibrationsKey, vibrationState ? 1 : 0);
  prefs.SetInt(kSoundsKey, soundState ? 1 : 0);
}

void SettingsPopup::UpdateUI() {
  if (Image* image = vibrationsToggleImage.Get())
    image->sprite = vibrationState ? toggleOnSprite : toggleOffSprite;
  if (Image* image = soundsToggleImage.Get()) image->sprite = soundState ? toggleOnSprite : toggleOffSprite;
}

void SettingsPopup::ChangeVibrationsState() {
  vibrationState = !vibrationState;
  GetEngine().Haptics().SetEnabled(!vibrationState);
  UpdateUI();
  SaveData();
  // Lives only until this method returns, so a listener must copy the value and not keep the
  // pointer.
  TypeArgs<bool> args(vibrationState);
  if (vibrationStateChangedEvent != nullptr) vibrationStateChangedEvent->RaiseEvent(&args);
}

void SettingsPopup::ChangeSoundsState() {
  soundState = !soundState;
  GetEngine().Audio().SetPaused(soundState);
  UpdateUI();
  SaveData();
  TypeArgs<bool> args(soundState);
  if (soundStateChangedEvent != nullptr) soundStateChangedEvent->RaiseEvent(&args);
}

void SettingsPopup::Show() {
  if (CanvasGroup* group = settingsCG.Get()) ShowGroup(*group);
}

void SettingsPopup::Hide() {
  if (CanvasGroup* group = settingsCG.Get()) HideGroup(*group);
}

bool SettingsPopup::IsShown() const {
  const CanvasGroup* group = settingsCG.Get();
  // A popup without a canvas group counts as hidden.
  return group != nullptr && group->blocksRaycasts;
}

}  // namespace bd
