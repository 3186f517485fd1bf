/*
 * Stacks active children by walking `y` down from the top padding, then turns the final `y` into
 * the rect's own height.
 */
#include "engine/uikit/VerticalLayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

void VerticalLayoutGroup::Apply() {
  RectTransform* own = GetGameObject().GetComponent<RectTransform>();
  if (own == nullptr) return;
  float y = paddingTop;
  bool first = true;
  for (Transform* child : GetTransform().Children()) {
    GameObject& object = child->Owner();
    RectTransform* rect = object.GetComponent<RectTransform>();
    if (!object.ActiveSelf() || object.IsDestroyed() || rect == nullptr) continue;
    // Gaps go between placed children only, so a skipped child leaves none.
    if (!first) y += spacing;
    first = false;
    rect->anchorMin = glm::vec2(0.0f, 1.0f);
    rect->anchorMax = glm::vec2(1.0f, 1.0f);
    rect->pivot = glm::vec2(0.5f, 1.0f);
    rect->anchoredPosition = glm::vec2(0.0f, -y);
    // The anchors span the full width, so a negative delta insets both sides.
    rect->sizeDelta.x = -2.0f * paddingSide;
    y += rect->sizeDelta.y;
  }
  // Children 40 and 60 tall, paddings of 10 and spacing 5 give offsets -10 and -55 and a total of
  // 125.
  y += paddingBottom;
  // The stack's height is this rect's own: its anchors span no height when pinned to the top.
  own->sizeDelta.y = y - (own->anchorMax.y - own->anchorMin.y) * own->ParentRect().Height();
}

}  // namespace bd
