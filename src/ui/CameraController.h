#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace bd {

/// Slides the camera along world X to the treadmill of its own index: treadmill i stands
/// at `initialX` + `spacingBetweenTreadmills` × i. Each move cancels the camera's running
/// tweens and eases out from wherever the camera is. Developer keys: the right and left
/// arrow keys move it too, unbounded, without telling the game screen.
class CameraController : public Component {
 public:
  /// World X distance between neighbouring treadmills.
  float spacingBetweenTreadmills = 1.0f;
  /// Seconds (scaled) of one camera move.
  float movementDuration = 0.5f;
  /// Treadmill the camera moves to; not bounded.
  int32_t currentTreadmillIndex = 0;
  /// The camera's world X at creation: the position of treadmill 0.
  float initialX = 0.0f;

  /// Answers the right-arrow move event: one treadmill to the right.
  void MoveToNextTreadmill();
  /// Answers the left-arrow move event: one treadmill to the left.
  void MoveToPreviousTreadmill();

  void Awake() override;
  void Update() override;

 private:
  void MoveToTarget();
};

}  // namespace bd
