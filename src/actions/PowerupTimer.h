#pragma once

#include <string>

#include "core/GameEvent.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/Text.h"

namespace bd {

class PowerupManager;

/// The coins powerup's countdown: while idle its text shows the duration ("30 seconds"),
/// while active the time left as minutes and seconds ("00:29"); at the end time it stops,
/// slides the button out, raises `coinsPowerupEndedEvent` and shows the idle text again.
class PowerupTimer : public Component {
 public:
  /// Appended to the duration in the idle text.
  static constexpr const char* kIdleSuffix = " seconds";

  /// The button's manager, told to hide the button at the end.
  Ref<PowerupManager> powerupManager;
  /// Shows the duration while idle and the countdown while active.
  Ref<Text> coinsPowerupDurationText;
  /// Seconds one powerup lasts.
  int coinsPowerupDuration = 30;
  /// The end time on the game clock (scaled seconds since the application started).
  double coinsPowerupTimer = 0.0;
  /// True while the countdown runs.
  bool coinsPowerupActive = false;
  /// Raised when the powerup ends.
  GameEvent* coinsPowerupEndedEvent = nullptr;

  /// Shows the idle text.
  void Start() override;
  /// While active: shows the time left and ends the powerup once the end time is reached.
  void Update() override;

  /// Answers the powerup's start: active, ending `coinsPowerupDuration` seconds from now.
  void StartCoinsPowerupTimer();
  /// Ends the powerup: inactive, button out, `coinsPowerupEndedEvent`, idle text, in that order.
  void EndCoinsPowerup();
  /// The idle text: the duration followed by " seconds".
  std::string IdleText() const;

  /// "mm:ss": whole minutes (with a leading "0" while `totalSeconds` is 599 or less, no upper
  /// bound) and the seconds left over (with a leading "0" when 9 or less): 75 gives "01:15",
  /// 6000 gives "100:00". Numbers use the current culture's negative sign.
  static std::string FormatSeconds(int totalSeconds);
};

}  // namespace bd
