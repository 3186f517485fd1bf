/*
 * Keeps a number inside a range and mirrors it in the anchors of an optional fill and handle. The
 * setters for the value, the fraction and the range all end in `Store`, which constrains the
 * number and moves the widgets and notifies only when the stored value changes. `SetWholeNumbers`
 * goes through `SetRange`, so bounds and value are rounded together.
 */
#include "engine/uikit/Slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

float Slider::Constrain(float raw) const {
  float v = std::clamp(raw, minValue, maxValue);
  // Rounding after the clamp stays in range because `SetRange` has already made the bounds whole.
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::Store(float newValue, bool notify) {
  // NaN would pass the clamp and compare unequal to everything, so it must stop here; an infinity
  // just lands on a bound.
  if (std::isnan(newValue)) {
    Log::Warning("UI: slider '{}' ignores a value that is not a number", GetGameObject().name);
    return;
  }
  const float constrained = Constrain(newValue);
  if (constrained == value) return;
  value = constrained;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value);
}

void Slider::SetValue(float newValue) { Store(newValue, true); }

void Slider::SetValueWithoutNotify(float newValue) { Store(newValue, false); }

void Slider::SetRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) {
    Log::Warning("UI: slider '{}' ignores the range {} to {}", GetGameObject().name, min, max);
    return;
  }
  if (min > max) std::swap(min, max);
  if (wholeNumbers) {
    min = std::round(min);
    max = std::round(max);
  }
  minValue = min;
  maxValue = max;
  // `Store` returns early if the value still fits, yet its fraction may have moved: 5 in 0..10
  // sits at 0.5, in 0..20 at 0.25.
  UpdateVisuals();
  Store(value, true);
}

void Slider::SetWholeNumbers(bool whole) {
  if (wholeNumbers == whole) return;
  wholeNumbers = whole;
  SetRange(minValue, maxValue);
}

float Slider::NormalizedValue() const {
  const float span = maxValue - minValue;
  if (!(span > 0.0f)) return 0.0f;
  return (value - minValue) / span;
}

void Slider::SetNormalizedValue(float fraction) {
  SetValue(minValue + fraction * (maxValue - minValue));  // clamped (and NaN refused) by SetValue
}

bool Slider::IsInteractable() const {
  return interactable && IsAlive() && IsActiveAndEnabled() && CanvasGroup::IsInteractable(GetGameObject());
}

void Slider::UpdateVisuals() {
  const float fraction = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin.x = 0.0f;
    fill->anchorMax.x = fraction;
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin.x = fraction;
    handle->anchorMax.x = fraction;
  }
}

}  // namespace bd
