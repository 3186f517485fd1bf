#pragma once

#include <cstdint>
#include <vector>

#include "core/GameEvent.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Text.h"

namespace bd {

/// The game screen: keeps every coin text on the wallet's balance and owns the two arrows
/// that move the view between the treadmills. The index of the treadmill in view (0..4)
/// lives here; each move raises the matching event with the new index, plays the navigation
/// sound and gives the publisher's kit a chance to show an interstitial. At start it reports
/// the game start to the kit and sets the kit's interstitial interval.
class GameUI : public Component {
 public:
  /// Index of the rightmost treadmill.
  static constexpr int32_t kLastTreadmillIndex = 4;
  /// Minimum real seconds between two interstitial adverts.
  static constexpr float kInterstitialIntervalSeconds = 15.0f;
  /// Sound effect played on every move (navigation).
  static constexpr int kNavigationSound = 2;

  /// Every text that shows the coin balance.
  std::vector<Ref<Text>> coinTexts;
  /// Right arrow.
  Ref<Button> nextTreadmillButton;
  /// Left arrow.
  Ref<Button> previousTreadmillButton;
  /// Index of the treadmill in view, 0..kLastTreadmillIndex; not saved.
  int32_t currentTreadmillButtonIndex = 0;
  /// Raised after a move to the right with a TypeArgs<int32_t> of the new index.
  GameEvent* nextTreadmillButtonClickedEvent = nullptr;  // an application asset
  /// Raised after a move to the left with a TypeArgs<int32_t> of the new index.
  GameEvent* previousTreadmillButtonClickedEvent = nullptr;  // an application asset

  /// Answers the wallet's money-updated event: every coin text shows the balance in the
  /// big-amount notation and goes back to scale 1. Nothing without a published wallet.
  void UpdateCoinTexts();
  /// The right arrow's click action: one treadmill to the right.
  void NextTreadmillButtonClickedCallback();
  /// The left arrow's click action: one treadmill to the left.
  void PreviousTreadmillButtonClickedCallback();
  /// The right arrow is usable below the last index, the left one above 0.
  void ConfigureTreadmillButtons();

  void Start() override;

 private:
  // The common tail of a move: arrows, event, sound, interstitial.
  void AfterMove(GameEvent* moveEvent);
};

}  // namespace bd
