#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class Rigidbody;

/// Keeps a car riding the belt. A car that lies on its side or its roof, or stands on end, is
/// not driven and its body rubs on the belt harder than the belt pushes; a car knocked
/// sideways rides on tyres that grip across the belt's push. Either would stay where it is
/// and the next cars would pile on it. So once a car has lain tipped for `rightingDelay`
/// seconds it hops up a little and rolls back upright about the axis that turns its up axis
/// to the world's (a roll still blocked after `kMaxRightingSeconds` stops and tries again
/// after the next delay), and a car on its wheels that points more than
/// `kHeadingDeadbandDegrees` away from up the belt (world -Z) turns back towards it.
///
/// It has no per-step call of its own: the car's `SimpleCarController` runs it in the same
/// pass over the car as the steering (`Step`), with the rotation it has already worked out,
/// while this component is enabled.
class CarRighting : public Component {
 public:
  /// A car tilted this many degrees or more lies tipped.
  static constexpr float kTippedDegrees = 45.0f;
  /// The roll ends once the car is tilted less than this: back on its wheels, where the
  /// driving steers again.
  static constexpr float kRightedDegrees = 10.0f;
  /// Seconds a roll may take before it gives up for another try.
  static constexpr float kMaxRightingSeconds = 2.0f;
  /// A car on its wheels turned less than this from up the belt keeps its heading.
  static constexpr float kHeadingDeadbandDegrees = 12.0f;

  /// Seconds a car lies tipped before it rights itself.
  float rightingDelay = 1.0f;
  /// Radians per second of the roll back.
  float rightingSpeed = 4.0f;
  /// Upward speed, units per second, given when a roll starts.
  float hopSpeed = 2.0f;
  /// Radians per second at which a car turned away from up the belt turns back, at most.
  float headingTurnSpeed = 2.0f;

  /// Whether a roll back is under way.
  bool IsRighting() const { return righting; }

  /// One physics step of `seconds` for the car's body `rig`, whose world rotation is `rotation`.
  void Step(Rigidbody& rig, const glm::quat& rotation, float seconds);

  void OnSpawned() override;

 private:
  /// Turns a car on its wheels back towards up the belt when it points too far away.
  void KeepHeading(Rigidbody& rig, const glm::quat& rotation) const;

  float tippedFor = 0.0f;    // seconds the car has lain tipped without a roll
  float rightingFor = 0.0f;  // seconds of the roll under way
  bool righting = false;
};

}  // namespace bd
