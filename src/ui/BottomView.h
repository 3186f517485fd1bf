#pragma once

#include <vector>

#include "core/EventArgs.h"
#include "core/GameEvent.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "ui/TreadmillScrollViews.h"

namespace bd {

/// The bottom panel that holds the shops: shows the panel pair of the treadmill in view and
/// tells every pair which tab (cars or upgrades) the player chose. At start the cars tab of
/// treadmill 0 is shown. Nothing is saved.
class BottomView : public Component {
 public:
  /// One panel pair per treadmill; entry i belongs to treadmill i.
  std::vector<Ref<TreadmillScrollViews>> treadmillScrollViews;
  /// Raised with a TypeArgs<bool> when a tab is chosen: true for cars, false for upgrades.
  GameEvent* bottomViewStateChangedEvent = nullptr;  // an application asset

  /// The cars tab button's click action.
  void ShowCarsScrollView();
  /// The upgrades tab button's click action.
  void ShowUpgradesScrollView();
  /// Answers the treadmill move events (a TypeArgs<int32_t> of the treadmill in view): shows
  /// that treadmill's pair and hides the others; an index outside the list hides them all.
  void OnTreadmillChangedCallback(const TypeArgs<int32_t>& args);

  void Start() override;
};

}  // namespace bd
