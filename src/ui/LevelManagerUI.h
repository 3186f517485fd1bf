#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "core/GameEvent.h"
#include "core/LevelBarView.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Slider.h"
#include "engine/uikit/Text.h"

namespace bd {

/// The level bar: "Level N", the fill slider and the level-up button, which is usable and
/// pulses exactly while the bar is full. Holds no progress; `LevelManager` tells it what to
/// show. Pressing the button raises `levelUpButtonClickedEvent`.
class LevelManagerUI : public LevelBarView {
 public:
  static constexpr float kPulseSeconds = 0.25f;
  static constexpr float kPulseScale = 1.1f;

  Ref<Slider> levelProgressionSlider;
  Ref<Button> levelUpButton;
  Ref<Text> levelText;
  GameEvent* levelUpButtonClickedEvent = nullptr;  // an application asset
  glm::vec3 initialScale{1.0f};

  void UpdateUI(int32_t level, float progressionPercent) override;
  /// The level-up button's click action.
  void LevelUpButtonClickedCallback();

  void Awake() override;
  void Start() override;

 private:
  // Scale yoyo between (1,1,1) and `target`, endless, tagged with the button as its id.
  void StartPulse(const glm::vec3& target);
  void CancelPulse();
  void ResetButtonScale();
};

}  // namespace bd
