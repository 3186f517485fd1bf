#include "ui/WidgetSight.h"

#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/GameObject.h"
#include "platform/RectMask2D.h"
#include "platform/RectTransform.h"

namespace bd {

const Canvas* CanvasAbove(const GameObject& object) {
  for (const Transform* at = &object.GetTransform(); at != nullptr; at = at->Parent())
    if (const Canvas* canvas = at->Owner().GetComponent<Canvas>()) return canvas;
  return nullptr;
}

bool IsInSight(const GameObject& object) {
  if (!object.ActiveInHierarchy()) return false;
  const auto* rect = object.GetComponent<RectTransform>();
  const glm::vec2 centre = rect != nullptr ? rect->GetDrawnRect().Center() : glm::vec2(0.0f);
  for (const Transform* at = &object.GetTransform(); at != nullptr; at = at->Parent()) {
    const GameObject& owner = at->Owner();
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
