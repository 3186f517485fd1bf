#pragma once

#include <glm/glm.hpp>

#include "core/GameEvent.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

class Button;
class PowerupTimer;

/// The coins x2 powerup's button: one frame after the scene starts it stores the button's
/// shown place and hides it off to the right, 15 s later slides it in (0.5 s, ease-out-back),
/// and a press asks for a rewarded video; a completed one raises `coinsPowerupClickedEvent`
/// and starts the powerup. Developer keys: S slides the button in, H slides it out.
class PowerupManager : public Component {
 public:
  /// Seconds from the frame after the scene starts to the slide-in.
  static constexpr float kFirstOfferDelay = 15.0f;
  /// Seconds of a slide in or out.
  static constexpr float kSlideSeconds = 0.5f;

  /// The countdown.
  Ref<PowerupTimer> powerupTimer;
  /// The button's rectangle; the same object carries the button.
  Ref<RectTransform> coinsPowerupRect;
  /// The white circle drawn with the button; half its width is part of the slide-out distance.
  Ref<RectTransform> coinsPowerupWhiteCircleRect;
  /// The button's shown anchored position, read from the layout one frame after start.
  glm::vec2 coinsPowerupInitialPosition{0.0f};
  /// Raised when the powerup starts.
  GameEvent* coinsPowerupClickedEvent = nullptr;

  // Run statistics for reports.
  int64_t presses = 0;
  int64_t powerupsStarted = 0;

  /// Starts the set-up sequence: one frame's wait, store, hide, and the offer 15 s later.
  void Start() override;
  /// The developer keys.
  void Update() override;

  /// Bound to the button's click: asks the publisher's kit for a rewarded video (nothing,
  /// with a log line, when the kit is absent). The button stays usable while it runs.
  void CoinsTimesTwoPowerupButtonPressedCallback();
  /// Starts the powerup at once (no video, no event): the button becomes unusable and the
  /// countdown runs for the timer's duration from now.
  void StartCoinsPowerup();
  /// Answers the powerup's end: slides the button out.
  void EndCoinsPowerup();
  /// Slides the button to its shown place; it becomes usable when the slide completes.
  void ShowCoinsPowerup();
  /// Makes the button unusable and slides it to its hidden place.
  void HideCoinsPowerup();
  /// The shown place moved right by the button's width and half the circle's (canvas units).
  glm::vec2 GetCoinsPowerupHiddenPosition() const;
  void EnableCoinsPowerupButton();
  void DisableCoinsPowerupButton();
  /// Reads the button's current anchored position as its shown place.
  void StorePowerupsPosition();
  /// Puts the button at its hidden place at once.
  void ManagePowerupsVisibility();

  /// The button on `coinsPowerupRect`'s object, or null.
  Button* GetButton() const;

 private:
  Routine SetUp();
  void SlideTo(glm::vec2 target, bool enableWhenDone);

  // The button's scale while the set-up's first frame keeps it out of sight.
  glm::vec3 layoutFrameScale{1.0f};
};

}  // namespace bd
