#pragma once

#include "engine/base/Signal.h"
#include "engine/scene/Component.h"

namespace bd {

/// How a button looks right now.
enum class ButtonState { Normal, Pressed, Disabled };

/// A pressable widget. A completed press (pointer down and up over the same button) runs
/// `Click()`, which calls the click listeners only while the button is usable.
class Button : public Component {
 public:
  /// Click listeners, called in the order added; they can be removed or cleared at any time.
  Signal<> onClick;

  /// The button's own flag; see `IsInteractable` for what else counts.
  bool GetInteractable() const { return interactable; }
  void SetInteractable(bool value) { interactable = value; }
  /// Own flag, component enabled, object active in the hierarchy and every canvas group
  /// above it interactable.
  bool IsInteractable() const;

  /// What a completed press does: calls the listeners when `IsInteractable()`; returns
  /// whether it did.
  bool Click();

  /// Disabled when not interactable, Pressed while held, else Normal.
  ButtonState State() const;
  /// Pointer routing only: the pointer went down (true) or left/up (false) on this button.
  void SetPressedInternal(bool pressed) { this->pressed = pressed; }
  /// Pointer routing only: whether a press on this button is held.
  bool IsPressedInternal() const { return pressed; }

 private:
  bool interactable = true;
  bool pressed = false;
};

}  // namespace bd
