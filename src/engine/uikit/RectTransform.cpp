#include "engine/uikit/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/uikit/Canvas.h"

namespace bd {

Rect RectTransform::Layout(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                           glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
  const glm::vec2 low = parent.min + anchorMin * parent.Size();
  const glm::vec2 high = parent.min + anchorMax * parent.Size();
  const glm::vec2 size = (high - low) + sizeDelta;
  const glm::vec2 pivotAt = low + (high - low) * pivot + anchoredPosition;
  Rect rect;
  rect.min = pivotAt - size * pivot;
  rect.max = rect.min + size;
  return rect;
}

const RectTransform* RectTransform::ParentRectTransform() const {
  for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
    const GameObject& owner = t->Owner();
    if (owner.GetComponent<Canvas>() != nullptr) return nullptr;
    if (const auto* rect = owner.GetComponent<RectTransform>()) return rect;
  }
  return nullptr;
}

Rect RectTransform::ParentRect() const {
  for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
    const GameObject& owner = t->Owner();
    if (const auto* canvas = owner.GetComponent<Canvas>()) return canvas->GetRect();
    if (const auto* rect = owner.GetComponent<RectTransform>()) return rect->GetRect();
  }
  return Rect{{0.0f, 0.0f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight}};
}

Rect RectTransform::GetRect() const {
  // A canvas's own rect is the canvas.
  if (const auto* canvas = GetGameObject().GetComponent<Canvas>()) return canvas->GetRect();
  return Layout(ParentRect(), anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

Rect RectTransform::GetDrawnRect() const {
  Rect drawn = GetRect();
  // Each rect scales about its own pivot, itself first, then every ancestor rect outwards.
  for (const RectTransform* r = this; r != nullptr; r = r->ParentRectTransform()) {
    const Rect layout = r->GetRect();
    const glm::vec2 about = layout.min + layout.Size() * r->pivot;
    const glm::vec3 scale3 = r->GetTransform().localScale;
    const glm::vec2 scale(scale3.x, scale3.y);
    const glm::vec2 a = about + (drawn.min - about) * scale;
    const glm::vec2 b = about + (drawn.max - about) * scale;
    drawn.min = glm::min(a, b);  // a negative scale mirrors
    drawn.max = glm::max(a, b);
  }
  return drawn;
}

bool RectTransform::ContainsCanvasPoint(glm::vec2 point) const { return GetDrawnRect().Contains(point); }

void RectTransform::StretchToParent() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  anchoredPosition = glm::vec2(0.0f);
  sizeDelta = glm::vec2(0.0f);
}

}  // namespace bd
