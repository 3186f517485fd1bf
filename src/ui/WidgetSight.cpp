/*
 * Walks once from the widget up through its parents and gives up at the first canvas group or mask
 * that hides it. The widget's own group and mask count too.
 */
#include "ui/WidgetSight.h"

#include "engine/scene/GameObject.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

bool IsInSight(const GameObject& object) {
  if (!object.ActiveInHierarchy()) return false;
  const auto* rect = object.GetComponent<RectTransform>();
  // A widget without a rect has no centre to test, so the masks are skipped for it and the zero
  // vector is never used.
  const glm::vec2 centre = rect != nullptr ? rect->GetDrawnRect().Center() : glm::vec2(0.0f);
  for (const Transform* at = &object.GetTransform(); at != nullptr; at = at->Parent()) {
    const GameObject& owner = at->Owner();
    // Each alpha is tested alone: 0.5 still counts as visible, 0.49 does not.
    if (const auto* group = owner.GetComponent<CanvasGroup>(); group != nullptr && group->alpha < 0.5f)
      return false;
    if (rect == nullptr || owner.GetComponent<RectMask2D>() == nullptr) continue;
    if (const auto* mask = owner.GetComponent<RectTransform>();
        mask != nullptr && !mask->GetDrawnRect().Contains(centre))
      return false;
  }
  return true;
}

}  // namespace bd
