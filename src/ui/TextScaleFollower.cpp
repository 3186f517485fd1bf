/*
 * Sets the label's font size anew on each late update, starting from the size remembered at
 * wake-up and not from the label's current one, so repeated scaling cannot compound. The
 * remembered size is first fitted to the rect's width, then multiplied by the scales up to the
 * canvas.
 */
#include "ui/TextScaleFollower.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

void TextScaleFollower::Awake() {
  if (!text) text = GetGameObject().GetComponent<Text>();
  if (Text* label = text.Get()) baseFontSize = label->fontSize;
}

float TextScaleFollower::CombinedScale() const {
  float scale = 1.0f;
  for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
    // Stops before multiplying, so the canvas's own scale stays out of the product.
    if (t->Owner().GetComponent<Canvas>() != nullptr) break;
    scale *= t->localScale.x;
  }
  return scale;
}

float TextScaleFollower::FittedFontSize() const {
  const Text* label = text.Get();
  const RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
  if (!shrinkToFit || label == nullptr || rect == nullptr) return baseFontSize;
  // Characters, not bytes: continuation bytes of UTF-8 do not count.
  const auto characters = std::count_if(label->text.begin(), label->text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  const float estimated = static_cast<float>(characters) * kAdvanceShare * baseFontSize;
  const float width = rect->RectWidth();
  // Ten characters at base size 50 are estimated at 10 × 0.58 × 50 = 290 units; a rect 145 wide
  // then gives 50 × 145 / 290 = 25. An empty text or a rect without width keeps the base size.
  if (estimated <= width || estimated <= 0.0f || width <= 0.0f) return baseFontSize;
  return baseFontSize * width / estimated;
}

void TextScaleFollower::LateUpdate() {
  if (Text* label = text.Get()) label->fontSize = FittedFontSize() * CombinedScale();
}

}  // namespace bd
