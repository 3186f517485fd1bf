/*
 * Derives the whole look of the switch from the picture's sprite and the state of the sound
 * output, and keeps no state of its own. Missing sound output overrides the sprite. Without the
 * picture nothing is touched, while a missing knob, label or note is just skipped.
 */
#include "ui/ToggleSwitchLook.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

bool ToggleSwitchLook::ShowsOn() const {
  const Image* image = picture.Get();
  return image != nullptr && image->sprite == featureOnSprite;
}

bool ToggleSwitchLook::ShowsUnavailable() const {
  return followsSoundOutput && !GetEngine().Audio().OutputAvailable();
}

void ToggleSwitchLook::Apply() {
  Image* image = picture.Get();
  if (image == nullptr) return;
  const bool unavailable = ShowsUnavailable();
  // Runs every frame, so the note is switched only when its state really differs.
  if (GameObject* note = unavailableNote.Get(); note != nullptr && note->ActiveSelf() != unavailable)
    note->SetActive(unavailable);
  const bool on = ShowsOn() && !unavailable;
  image->color = unavailable ? unavailableColor : on ? onColor : offColor;
  if (RectTransform* rect = knob.Get()) {
    const float side = on ? 1.0f : 0.0f;
    rect->anchorMin = rect->anchorMax = glm::vec2(side, 0.5f);
    rect->pivot = glm::vec2(side, 0.5f);
    // Anchor and pivot sit on the same side, so the inset is a gap between edges: with the default
    // 10, an on knob's right edge ends 10 units before the track's right end.
    rect->anchoredPosition = glm::vec2(on ? -knobInset : knobInset, 0.0f);
  }
  if (Text* text = label.Get()) {
    text->SetText(on ? kOnLabel : kOffLabel);
    if (RectTransform* rect = text->GetGameObject().GetComponent<RectTransform>()) {
      // The half the knob leaves free, a little past the middle.
      rect->anchorMin = glm::vec2(on ? 0.0f : 0.38f, 0.0f);
      rect->anchorMax = glm::vec2(on ? 0.62f : 1.0f, 1.0f);
      rect->anchoredPosition = glm::vec2(0.0f);
      rect->sizeDelta = glm::vec2(0.0f);
    }
  }
}

}  // namespace bd
