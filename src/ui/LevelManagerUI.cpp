/*
 * Turns a level and a progress value into the bar's text, fill and button state, and runs the
 * button's endless pulse. UpdateUI restarts the pulse on each full update, and a click ends it
 * after the event and the sound.
 */
#include "ui/LevelManagerUI.h"

#include <string>

#include "actions/SoundManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

namespace {
constexpr int kLevelUpSound = 3;
}

void LevelManagerUI::Awake() {
  if (Button* button = levelUpButton.Get()) initialScale = button->GetTransform().localScale;
}

void LevelManagerUI::Start() {
  Button* button = levelUpButton.Get();
  if (button == nullptr) return;
  button->onClick.Add([self = Ref<LevelManagerUI>(this)] {
    if (LevelManagerUI* ui = self.Get()) ui->LevelUpButtonClickedCallback();
  });
  initialScale = button->GetTransform().localScale;
  if (button->GetInteractable()) {
    // A pulse already started by UpdateUI during wake-up is not cancelled first.
    ResetButtonScale();
    StartPulse(initialScale * kPulseScale);
  }
}

void LevelManagerUI::UpdateUI(int32_t level, float progressionPercent) {
  // Widened before adding 1 so that the largest int32_t level does not overflow. A stored 0 reads
  // "Level 1".
  if (Text* text = levelText.Get()) text->SetText("Level " + std::to_string(static_cast<int64_t>(level) + 1));
  if (Slider* slider = levelProgressionSlider.Get()) slider->SetValue(progressionPercent);
  Button* button = levelUpButton.Get();
  if (button == nullptr) return;
  button->SetInteractable(progressionPercent >= 1.0f);
  if (!button->GetInteractable()) return;  // a running pulse keeps going until the next click
  // Cancel, reset, start: repeated full updates would otherwise stack endless tweens on one
  // button, and the new pulse should begin from scale 1.
  CancelPulse();
  ResetButtonScale();
  StartPulse(glm::vec3(kPulseScale));
}

void LevelManagerUI::LevelUpButtonClickedCallback() {
  // The answers see the button still pulsing.
  if (levelUpButtonClickedEvent != nullptr) levelUpButtonClickedEvent->RaiseEvent(nullptr);
  if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlaySoundByIndex(kLevelUpSound);
  ResetButtonScale();
  CancelPulse();
  // With the pulse cancelled, nothing moves the scale away from this value afterwards.
  ResetButtonScale();
}

// The button is used without a null check, so callers must check it first, as Start and UpdateUI
// do. Each direction takes 0.25 s, and the id is what CancelPulse looks for.
void LevelManagerUI::StartPulse(const glm::vec3& target) {
  GameObject& button = levelUpButton->GetGameObject();
  GetEngine()
      .Tweens()
      .Scale(button, target, kPulseSeconds)
      .SetLoops(LoopType::Yoyo, -1)
      .SetId(button.InstanceId());
}

void LevelManagerUI::CancelPulse() {
  if (Button* button = levelUpButton.Get()) GetEngine().Tweens().Cancel(button->GetGameObject().InstanceId());
}

void LevelManagerUI::ResetButtonScale() {
  if (Button* button = levelUpButton.Get()) button->GetTransform().localScale = glm::vec3(1.0f);
}

}  // namespace bd
