#pragma once

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class GameObject;
class NUKE;

/// The bubble with a bomb inside that drifts across the screen without end: each pass starts
/// at `maxBubbleInitialPosition`.x at a random height and drifts towards smaller local X,
/// bobbing 0.1 units with the game clock, until it reaches `bubbleMaxX`; the bomb turns all
/// the while. A press on its collider asks for a rewarded video; each completed video drops
/// one nuke and plays the reward sound. Needs a collider on its own object to be pressed.
class FloatingBombBubble : public Component {
 public:
  /// Units the bob lifts and lowers the bubble: height + sin(game clock) / 10.
  static constexpr float kBobDivisor = 10.0f;
  /// Sound played when a video has been watched and a nuke dropped.
  static constexpr int kRewardSound = 4;

  /// The bomb inside the bubble, whose transform turns each frame by `bombRotateSpeed`.
  Ref<GameObject> bombRenderer;
  /// Local units per second of drift towards smaller local X.
  float bubbleHorizontalSpeed = 1.0f;
  /// Its y is the lowest start height of a pass; its x is not used.
  glm::vec2 minBubbleInitialPosition{0.0f};
  /// Its x is the local X every pass starts at; its y is the highest start height.
  glm::vec2 maxBubbleInitialPosition{0.0f};
  /// Local X at or below which a pass ends and the next one starts.
  float bubbleMaxX = 0.0f;
  /// Degrees per second the bomb turns about its own X, Y and Z axes.
  glm::vec3 bombRotateSpeed{0.0f};
  /// Drift and turn happen only while true; set at start.
  bool canMoveBubble = false;
  /// The current pass's start: (start X, drawn height, local Z).
  glm::vec3 initialLocalPosition{0.0f};
  /// The dropper told to drop a nuke after each completed video.
  Ref<NUKE> nukeObject;

  // Run statistics for reports: presses on the bubble and the videos they asked for.
  int64_t presses = 0;
  int64_t videosRequested = 0;

  /// Starts a pass: a height drawn between the two bounds (both included), the start X and the
  /// current local Z.
  void SetBubblePosition();

  void Start() override;
  /// Drifts, bobs and turns the bomb; a pass that reaches `bubbleMaxX` restarts at once.
  void Update() override;
  /// Asks the publisher's kit for a rewarded video; nothing when the kit is absent.
  void OnPointerDown() override;
};

}  // namespace bd
