/*
 * Sends the tab choice out as an event and switches panel pairs by treadmill index; `Start` uses
 * both paths to set the first view.
 */
#include "ui/BottomView.h"

#include <cassert>
#include <cstdint>

#include "ui/CanvasGroupVisibility.h"

namespace bd {

void BottomView::Start() {
  ShowCarsScrollView();
  OnTreadmillChangedCallback(TypeArgs<int32_t>(0));
}

void BottomView::ShowCarsScrollView() {
  assert(bottomViewStateChangedEvent != nullptr && "BottomView: no tab event set");
  // The event gets a pointer to this local, valid only during the call.
  TypeArgs<bool> args(true);
  if (bottomViewStateChangedEvent != nullptr) bottomViewStateChangedEvent->RaiseEvent(&args);
}

void BottomView::ShowUpgradesScrollView() {
  assert(bottomViewStateChangedEvent != nullptr && "BottomView: no tab event set");
  TypeArgs<bool> args(false);
  if (bottomViewStateChangedEvent != nullptr) bottomViewStateChangedEvent->RaiseEvent(&args);
}

void BottomView::OnTreadmillChangedCallback(const TypeArgs<int32_t>& args) {
  // Empty entries are skipped. The signed comparison lets an index of -1 match no pair.
  for (size_t i = 0; i < treadmillScrollViews.size(); ++i)
    if (TreadmillScrollViews* pair = treadmillScrollViews[i].Get(); pair != nullptr && pair->cg)
      SetGroupShown(*pair->cg, static_cast<int64_t>(i) == args.value);
}

}  // namespace bd
