/*
 * Turns key presses and move calls into an index change followed by one tween to that index's
 * position.
 */
#include "ui/CameraController.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

void CameraController::Awake() { initialX = GetTransform().Position().x; }

void CameraController::Update() {
  const Input& input = GetEngine().GetInput();
  if (input.KeyDown(Key::Right)) {
    MoveToNextTreadmill();
  } else if (input.KeyDown(Key::Left)) {
    MoveToPreviousTreadmill();
  }
}

void CameraController::MoveToNextTreadmill() {
  currentTreadmillIndex += 1;
  MoveToTarget();
}

void CameraController::MoveToPreviousTreadmill() {
  currentTreadmillIndex -= 1;
  MoveToTarget();
}

void CameraController::MoveToTarget() {
  TweenManager& tweens = GetEngine().Tweens();
  GameObject& camera = GetGameObject();
  // Otherwise an earlier move would still be pulling X towards its old target.
  tweens.CancelTarget(camera);
  // Measured from the start, not the current position, so interrupted moves add no drift: start 5,
  // spacing 10, index 2 gives 25.
  const float targetX = initialX + spacingBetweenTreadmills * static_cast<float>(currentTreadmillIndex);
  tweens.MoveX(camera, targetX, movementDuration).SetEase(Ease::OutCubic);
}

}  // namespace bd
