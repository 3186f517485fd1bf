#pragma once

#include "core/EventArgs.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/CanvasGroup.h"

namespace bd {

/// One treadmill's panel pair in the bottom panel: its car shop list and its general
/// upgrades list, of which one is shown, and its own canvas group that shows or hides the
/// whole pair. Only canvas groups change; no object is ever deactivated, so hidden shops
/// keep refreshing. Its object must carry a canvas group.
class TreadmillScrollViews : public Component {
 public:
  /// The pair's own canvas group, taken from its object at creation.
  Ref<CanvasGroup> cg;
  /// The car shop list of this treadmill.
  Ref<CanvasGroup> carsScrollViewCG;
  /// The general upgrades list of this treadmill.
  Ref<CanvasGroup> generalUpgradesScrollViewCG;

  /// Answers the tab event: `args` carries true for the cars tab, false for the upgrades tab.
  void OnBottomViewStateChangeCallback(const TypeArgs<bool>& args);
  /// Shows the car shop list and hides the upgrades list when `showCars`, else the reverse.
  void UpdateUI(bool showCars);
  /// Show or hide the whole pair.
  void Show();
  void Hide();
  void SetVisibility(bool visibility);

  void Awake() override;
};

}  // namespace bd
