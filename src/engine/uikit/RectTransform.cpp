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

RectTransform::Above RectTransform::FindAbove() const {
  for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
    const GameObject& owner = t->Owner();
    if (const auto* canvas = owner.GetComponent<Canvas>()) return Above{nullptr, canvas};
    if (const auto* rect = owner.GetComponent<RectTransform>()) return Above{rect, nullptr};
  }
  return Above{};
}

const RectTransform* RectTransform::ParentRectTransform() const { return FindAbove().rect; }

Rect RectTransform::ParentRect() const {
  const Above above = FindAbove();
  if (above.canvas != nullptr) return above.canvas->GetRect();
  if (above.rect != nullptr) return above.rect->GetRect();
  return Rect{{0.0f, 0.0f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight}};
}

int RectTransform::LayoutChain(const RectTransform** chain, Rect* layouts, int capacity) const {
  // Up from this rect through every ancestor rect to the canvas (or the reference canvas),
  // each level looked up once; then each rect laid out in the one above it, top down.
  int count = 0;
  Rect base{{0.0f, 0.0f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight}};
  for (const RectTransform* r = this; r != nullptr && count < capacity;) {
    chain[count++] = r;
    const Above above = r->FindAbove();
    if (above.canvas != nullptr) base = above.canvas->GetRect();
    r = above.rect;
    if (r != nullptr && count == capacity) return 0;  // deeper than the caller's room
  }
  Rect parent = base;
  for (int k = count - 1; k >= 0; --k) {
    const RectTransform& r = *chain[k];
    // A canvas's own rect is the canvas (only the first can be one: the walk stops at canvases).
    const Canvas* own = k == 0 ? r.GetGameObject().GetComponent<Canvas>() : nullptr;
    layouts[k] = own != nullptr
                     ? own->GetRect()
                     : Layout(parent, r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta);
    parent = layouts[k];
  }
  return count;
}

Rect RectTransform::GetRect() const {
  const RectTransform* chain[kChainCapacity];
  Rect layouts[kChainCapacity];
  if (LayoutChain(chain, layouts, kChainCapacity) > 0) return layouts[0];
  // Deeper than any layout of ours: one level at a time.
  if (const auto* canvas = GetGameObject().GetComponent<Canvas>()) return canvas->GetRect();
  return Layout(ParentRect(), anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

Rect RectTransform::GetDrawnRect() const {
  const RectTransform* chain[kChainCapacity];
  Rect layouts[kChainCapacity];
  const int count = LayoutChain(chain, layouts, kChainCapacity);
  if (count == 0) {
    // Deeper than any layout of ours: each level's rect worked out on its own.
    Rect drawn = GetRect();
    for (const RectTransform* r = this; r != nullptr; r = r->ParentRectTransform())
      drawn = ScaleAbout(drawn, r->GetRect(), *r);
    return drawn;
  }
  // Each rect scales about its own pivot, itself first, then every ancestor rect outwards.
  Rect drawn = layouts[0];
  for (int k = 0; k < count; ++k) drawn = ScaleAbout(drawn, layouts[k], *chain[k]);
  return drawn;
}

Rect RectTransform::ScaleAbout(const Rect& drawn, const Rect& layout, const RectTransform& r) {
  const glm::vec2 about = layout.min + layout.Size() * r.pivot;
  const glm::vec3 scale3 = r.GetTransform().localScale;
  const glm::vec2 scale(scale3.x, scale3.y);
  const glm::vec2 a = about + (drawn.min - about) * scale;
  const glm::vec2 b = about + (drawn.max - about) * scale;
  return Rect{glm::min(a, b), glm::max(a, b)};  // a negative scale mirrors
}

bool RectTransform::ContainsCanvasPoint(glm::vec2 point) const { return GetDrawnRect().Contains(point); }

void RectTransform::StretchToParent() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  anchoredPosition = glm::vec2(0.0f);
  sizeDelta = glm::vec2(0.0f);
}

}  // namespace bd
