/*
 * Tests a canvas point against masks by walking from an object to the root; the first mask that
 * excludes the point settles it.
 */
#include "engine/uikit/RectMask2D.h"

#include "engine/scene/GameObject.h"

namespace bd {

const RectTransform* RectMask2D::ClipRect() const {
  if (!IsEnabled()) return nullptr;
  const RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
  return rect != nullptr && rect->IsEnabled() ? rect : nullptr;
}

bool RectMask2D::IsVisibleAt(const GameObject& object, glm::vec2 canvasPoint) {
  // The walk starts at the object itself, so its own mask counts too.
  for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent())
    for (const RectMask2D* mask : t->Owner().GetComponents<RectMask2D>())
      if (const RectTransform* rect = mask->ClipRect();
          rect != nullptr && !rect->ContainsCanvasPoint(canvasPoint))
        return false;
  return true;
}

}  // namespace bd
