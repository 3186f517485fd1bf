/*
 * Slides the coins powerup's button in and out and turns a rewarded video into a running powerup.
 * Start hands over to the SetUp routine, which measures, hides and later offers the button; from
 * then on both directions go through SlideTo, which allows one slide at a time. A successful video
 * leads to StartCoinsPowerup and the timer, and the timer calls HideCoinsPowerup when its time is
 * up. The stored shown position is the base for both ends of the slide.
 */
#include "actions/PowerupManager.h"

#include <cassert>

#include "actions/PowerupTimer.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/UiTweens.h"

namespace bd {

void PowerupManager::Start() {
  // The button waits for its hidden place from the first drawn frame: drawn at its scene place
  // during the layout frame, a slow first frame would show the offer before its time. A scale
  // of 0 leaves its layout (position and width) as the scene set it.
  if (coinsPowerupRect) {
    Transform& transform = coinsPowerupRect->GetTransform();
    // Kept before the scale is zeroed; ManagePowerupsVisibility puts it back once the button is at
    // its hidden place.
    layoutFrameScale = transform.localScale;
    transform.localScale = glm::vec3(0.0f);
  }
  StartRoutine(SetUp());
}

Routine PowerupManager::SetUp() {
  co_await NextFrame{};  // the layout has been applied by then
  // Storing must come before hiding: the hidden place is computed from the stored one, and after
  // the move the rect would report the hidden place as its shown one.
  StorePowerupsPosition();
  ManagePowerupsVisibility();
  co_await Seconds{kFirstOfferDelay};
  ShowCoinsPowerup();
}

void PowerupManager::Update() {
  const Input& input = GetEngine().GetInput();
  if (input.KeyDown(Key::S)) {
    ShowCoinsPowerup();
  } else if (input.KeyDown(Key::H)) {
    HideCoinsPowerup();
  }
}

Button* PowerupManager::GetButton() const {
  return coinsPowerupRect ? coinsPowerupRect->GetGameObject().GetComponent<Button>() : nullptr;
}

void PowerupManager::StorePowerupsPosition() {
  assert(coinsPowerupRect && "PowerupManager: coinsPowerupRect is not set");
  if (coinsPowerupRect) coinsPowerupInitialPosition = coinsPowerupRect->anchoredPosition;
}

void PowerupManager::ManagePowerupsVisibility() {
  if (!coinsPowerupRect) return;
  // The button moves while its scale is still 0, and only then gets its scale back, so it does not
  // appear at the shown place.
  coinsPowerupRect->anchoredPosition = GetCoinsPowerupHiddenPosition();
  coinsPowerupRect->GetTransform().localScale = layoutFrameScale;
}

glm::vec2 PowerupManager::GetCoinsPowerupHiddenPosition() const {
  assert(coinsPowerupRect && coinsPowerupWhiteCircleRect && "PowerupManager: the button's rects are not set");
  const float button = coinsPowerupRect ? coinsPowerupRect->RectWidth() : 0.0f;
  const float circle = coinsPowerupWhiteCircleRect ? coinsPowerupWhiteCircleRect->RectWidth() : 0.0f;
  // With a button 200 wide and a circle 100 wide, the hidden place lies 250 units to the right of
  // the shown one. A missing rect counts as width 0 where asserts are compiled out.
  return coinsPowerupInitialPosition + glm::vec2(button + 0.5f * circle, 0.0f);
}

void PowerupManager::SlideTo(glm::vec2 target, bool enableWhenDone) {
  RectTransform* rect = coinsPowerupRect.Get();
  if (rect == nullptr) return;
  TweenManager& tweens = GetEngine().Tweens();
  // A slide still under way is dropped first; otherwise two tweens would pull the same rect to
  // different targets.
  tweens.CancelTarget(*rect);
  Tween& slide = UiTweens::MoveAnchored(tweens, *rect, target, kSlideSeconds).SetEase(Ease::OutBack);
  if (enableWhenDone) {
    // A slide cancelled by a hide never completes, so it never makes the button usable.
    Ref<PowerupManager> self(this);
    slide.OnComplete([self] {
      if (PowerupManager* manager = self.Get()) manager->EnableCoinsPowerupButton();
    });
  }
}

void PowerupManager::ShowCoinsPowerup() { SlideTo(coinsPowerupInitialPosition, true); }

void PowerupManager::HideCoinsPowerup() {
  // Disabled before the slide begins, so the button takes no press on its way out; the slide then
  // cancels any show that would have enabled it.
  DisableCoinsPowerupButton();
  SlideTo(GetCoinsPowerupHiddenPosition(), false);
}

void PowerupManager::EndCoinsPowerup() { HideCoinsPowerup(); }

void PowerupManager::EnableCoinsPowerupButton() {
  if (Button* button = GetButton()) button->SetInteractable(true);
}

void PowerupManager::DisableCoinsPowerupButton() {
  if (Button* button = GetButton()) button->SetInteractable(false);
}

void PowerupManager::CoinsTimesTwoPowerupButtonPressedCallback() {
  // Counts presses that lead to no video as well.
  ++presses;
  PublisherKit* kit = GetEngine().Kit();
  if (kit == nullptr) {
    Log::Info("POWERUP: no publisher kit in this run; the coins powerup offers no video");
    return;
  }
  // The result may arrive after this component is gone, so the callback holds a Ref and checks it
  // instead of using a raw this.
  Ref<PowerupManager> self(this);
  kit->ShowRewardedVideo([self](bool success) {
    PowerupManager* manager = self.Get();
    if (!success || manager == nullptr) return;
    assert(manager->coinsPowerupClickedEvent && "PowerupManager: coinsPowerupClickedEvent is not set");
    if (manager->coinsPowerupClickedEvent) manager->coinsPowerupClickedEvent->RaiseEvent();
    manager->StartCoinsPowerup();
  });
}

void PowerupManager::StartCoinsPowerup() {
  // The button is disabled but stays in place while the powerup runs; the timer's end slides it
  // out.
  DisableCoinsPowerupButton();
  ++powerupsStarted;
  assert(powerupTimer && "PowerupManager: powerupTimer is not set");
  if (PowerupTimer* timer = powerupTimer.Get()) timer->StartCoinsPowerupTimer();
}

}  // namespace bd
