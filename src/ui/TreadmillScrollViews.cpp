/*
 * Switches between a treadmill's two lists on a tab event and, separately, shows or hides the pair
 * as a whole. The two settings are independent, so a tab event also updates the lists of a pair
 * that is hidden at the time.
 */
#include "ui/TreadmillScrollViews.h"

#include <cassert>

#include "engine/scene/GameObject.h"
#include "ui/CanvasGroupVisibility.h"

namespace bd {

void TreadmillScrollViews::Awake() {
  // Show and Hide work through this group and do nothing while it is unset.
  cg = GetGameObject().GetComponent<CanvasGroup>();
  assert(cg && "TreadmillScrollViews: its object has no canvas group");
}

void TreadmillScrollViews::OnBottomViewStateChangeCallback(const TypeArgs<bool>& args) {
  UpdateUI(args.value);
}

void TreadmillScrollViews::UpdateUI(bool showCars) {
  CanvasGroup* cars = carsScrollViewCG.Get();
  CanvasGroup* upgrades = generalUpgradesScrollViewCG.Get();
  assert(cars != nullptr && upgrades != nullptr && "TreadmillScrollViews: a list's canvas group is not set");
  // Asserts vanish when NDEBUG is defined; this check then leaves both lists as they are if either
  // is missing.
  if (cars == nullptr || upgrades == nullptr) return;
  if (showCars) {
    ShowGroup(*cars);
    HideGroup(*upgrades);
  } else {
    ShowGroup(*upgrades);
    HideGroup(*cars);
  }
}

void TreadmillScrollViews::Show() { SetVisibility(true); }

void TreadmillScrollViews::Hide() { SetVisibility(false); }

void TreadmillScrollViews::SetVisibility(bool visibility) {
  if (CanvasGroup* group = cg.Get()) SetGroupShown(*group, visibility);
}

}  // namespace bd
