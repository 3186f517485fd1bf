#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "ui/CarScrollView.h"

namespace bd {

/// Unlocks car cards for every treadmill: the first four cards of every shop at every start,
/// once the last shop of `carScrollViews` has built its cards, and on every level-up the
/// cards whose required level has been reached. Keeps no state; the shops store the flags.
class CarUnlocker : public Component {
 public:
  /// The car shops of all treadmills; the last one's build is awaited at start.
  std::vector<Ref<CarScrollView>> carScrollViews;

  /// Answers a level-up (after the level has been raised): every shop unlocks the cards the
  /// new level reaches.
  void LevelUpCallback();
  /// Unlocks cards 0 to 3 of every shop, in list order.
  void UnlockFirstCarsOfEachTreadmill();
  /// Unlocks cards 0 to 3 of one shop.
  void UnlockTreadmillFirstCars(CarScrollView& carScrollView);

  void Start() override;

 private:
  Routine UnlockFirstCarsWhenBuilt();
};

}  // namespace bd
