/*
 * Decides whether a button can be used; `Click` and `State` both ask `IsInteractable` anew on
 * every call, so no cached result can go stale.
 */
#include "engine/uikit/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/uikit/CanvasGroup.h"

namespace bd {

bool Button::IsInteractable() const {
  return interactable && IsAlive() && IsActiveAndEnabled() && CanvasGroup::IsInteractable(GetGameObject());
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

ButtonState Button::State() const {
  if (!IsInteractable()) return ButtonState::Disabled;
  // A held press is reported only while the button is usable.
  return pressed ? ButtonState::Pressed : ButtonState::Normal;
}

}  // namespace bd
