#pragma once

#include "engine/uikit/CanvasGroup.h"

namespace bd {

/// Shows a canvas group: opaque, usable and catching touches, set in that order. Panels are
/// shown and hidden this way and never deactivated, so the components below keep running.
inline void ShowGroup(CanvasGroup& group) {
  group.alpha = 1.0f;
  group.interactable = true;
  group.blocksRaycasts = true;
}

/// Hides a canvas group: invisible, unusable and letting touches through, set in that order;
/// its objects stay active.
inline void HideGroup(CanvasGroup& group) {
  group.alpha = 0.0f;
  group.interactable = false;
  group.blocksRaycasts = false;
}

/// `ShowGroup` when `shown`, otherwise `HideGroup`.
inline void SetGroupShown(CanvasGroup& group, bool shown) {
  if (shown) {
    ShowGroup(group);
  } else {
    HideGroup(group);
  }
}

}  // namespace bd
