#pragma once

#include <memory>

#include "engine/haptics/Haptics.h"

namespace bd {

/// Impacts as the phone's vibration through the browser's Vibration API (the browser build
/// only): a light impact is a short buzz, a medium one a longer buzz. Browsers that have no
/// vibration (most desktops, some phones) get no device at all, and impacts are only recorded
/// by `Haptics`. The page may vibrate only after the player first touched it, so impacts
/// before that are left out rather than refused by the browser with a console message.
class VibrationHaptics final : public HapticsDevice {
 public:
  /// Buzz lengths in milliseconds.
  static constexpr int kLightMs = 15, kMediumMs = 35;

  /// The device when the browser offers `navigator.vibrate`, else null with a "HAPTICS: ..."
  /// log line. Always null outside the browser build.
  static std::unique_ptr<HapticsDevice> Open();

  void Impact(HapticImpact impact) override;

 private:
  VibrationHaptics() = default;
};

}  // namespace bd
