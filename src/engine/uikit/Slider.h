#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Signal.h"
#include "engine/scene/Component.h"

namespace bd {

class RectTransform;

/// A horizontal bar showing a value in a range, filled from the left. The value always lies
/// in the range (whole numbers only when asked); `onValueChanged` runs whenever it changes.
class Slider : public Component {
 public:
  /// Called with the new value after every change made through `SetValue` or the range.
  Signal<float> onValueChanged;
  /// Optional fill widget: its right anchor follows the normalized value.
  Ref<RectTransform> fillRect;
  /// Optional handle widget: its anchors sit at the normalized value.
  Ref<RectTransform> handleRect;

  float Value() const { return value; }
  /// Clamps to the range (and rounds when whole numbers are on), stores, updates the fill
  /// and handle, and calls the listeners if the stored value changed. NaN is logged and ignored.
  void SetValue(float newValue);
  /// As `SetValue`, without calling the listeners.
  void SetValueWithoutNotify(float newValue);
  float MinValue() const { return minValue; }
  float MaxValue() const { return maxValue; }
  /// Sets the range (0 to 1 by default) and clamps the value into it, notifying on change.
  /// A reversed pair is swapped; non-finite bounds are logged and ignored.
  void SetRange(float min, float max);
  bool WholeNumbers() const { return wholeNumbers; }
  /// Rounds the range and the value to whole numbers from now on.
  void SetWholeNumbers(bool whole);
  /// The value as a fraction of the range, 0..1; 0 when the range is empty.
  float NormalizedValue() const;
  void SetNormalizedValue(float fraction);

  /// The slider's own flag (a player may drag it only when interactable).
  bool GetInteractable() const { return interactable; }
  void SetInteractable(bool flag) { interactable = flag; }
  /// Own flag, component enabled, object active and every canvas group above interactable.
  bool IsInteractable() const;

  void Awake() override { UpdateVisuals(); }

 private:
  float Constrain(float raw) const;
  void Store(float newValue, bool notify);
  void UpdateVisuals();

  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
  bool interactable = true;
};

}  // namespace bd
