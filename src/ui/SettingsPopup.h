#pragma once

#include <string>

#include "core/GameEvent.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"

namespace bd {

/// The settings popup with its two toggles, vibrations and sounds. Each choice is a flag
/// that is true when the feature is switched off, stored unchanged: 1 under
/// "VibrationsEnabled" means no vibrations, 1 under "SoundsEnabled" means all audio paused;
/// 0, no value or anything but 1 means on. The stored choices are applied to the haptics
/// switch and the audio pause when the popup is created, so the popup object must be in the
/// scene (active, hidden by its canvas group) from the start for them to hold from the first
/// frame.
class SettingsPopup : public Component {
 public:
  static constexpr const char* kVibrationsKey = "VibrationsEnabled";
  static constexpr const char* kSoundsKey = "SoundsEnabled";

  /// The popup's canvas group, shown or hidden as a whole.
  Ref<CanvasGroup> settingsCG;
  /// Picture of the vibrations toggle.
  Ref<Image> vibrationsToggleImage;
  /// Picture of the sounds toggle.
  Ref<Image> soundsToggleImage;
  /// Sprite of a toggle whose flag is false (the feature is on).
  std::string toggleOffSprite;
  /// Sprite of a toggle whose flag is true (the feature is off).
  std::string toggleOnSprite;
  /// True when vibrations are switched off.
  bool vibrationState = false;
  /// True when sounds are switched off (audio paused).
  bool soundState = false;
  /// Raised after the vibrations toggle with a TypeArgs<bool> of the new `vibrationState`.
  GameEvent* vibrationStateChangedEvent = nullptr;  // an application asset
  /// Raised after the sounds toggle with a TypeArgs<bool> of the new `soundState`.
  GameEvent* soundStateChangedEvent = nullptr;  // an application asset

  /// The vibrations toggle's click action: flips, applies, shows, stores, announces.
  void ChangeVibrationsState();
  /// The sounds toggle's click action: flips, applies, shows, stores, announces.
  void ChangeSoundsState();
  /// Shows `settingsCG` (opaque, usable, catching touches).
  void Show();
  /// Hides `settingsCG` (invisible, unusable, letting touches through).
  void Hide();
  /// True while `settingsCG` is shown (it catches touches).
  bool IsShown() const;

  /// Reads both flags from the store and applies them to the haptics switch and audio pause.
  void LoadData();
  /// Stores both flags, as 1 or 0.
  void SaveData();
  /// Each toggle shows `toggleOnSprite` when its flag is true, else `toggleOffSprite`.
  void UpdateUI();

  void Awake() override;
};

}  // namespace bd
