/*
 * Opens shop cards at two moments: a routine begun at start waits for the last shop to be built
 * and then unlocks the first cards, and the level-up callback asks each shop to check its own
 * required levels.
 */
#include "ui/CarUnlocker.h"

#include <cassert>

namespace bd {

void CarUnlocker::Start() { StartRoutine(UnlockFirstCarsWhenBuilt()); }

Routine CarUnlocker::UnlockFirstCarsWhenBuilt() {
  assert(!carScrollViews.empty() && "CarUnlocker: no car shops set");
  // The first check runs in the start phase itself, the next ones once per frame.
  while (true) {
    // Looked up again on each pass, since the shop may disappear during the wait; the routine then
    // ends without unlocking.
    const CarScrollView* last = carScrollViews.empty() ? nullptr : carScrollViews.back().Get();
    if (last == nullptr) co_return;
    if (last->IsInitialized()) break;
    co_await NextFrame{};
  }
  UnlockFirstCarsOfEachTreadmill();
}

void CarUnlocker::UnlockFirstCarsOfEachTreadmill() {
  for (const Ref<CarScrollView>& shop : carScrollViews)
    if (CarScrollView* s = shop.Get()) UnlockTreadmillFirstCars(*s);
}

void CarUnlocker::UnlockTreadmillFirstCars(CarScrollView& carScrollView) { carScrollView.UnlockFirstCars(); }

void CarUnlocker::LevelUpCallback() {
  for (const Ref<CarScrollView>& shop : carScrollViews)
    if (CarScrollView* s = shop.Get()) s->CheckIfShouldUnlockCar();
}

}  // namespace bd
