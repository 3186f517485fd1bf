#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"

namespace bd {

/// A wheel of the body above it: a suspension ray cast down (along the object's -Y) from
/// the wheel's mount point (`center` on the wheel's object) that holds the body up, drives
/// it along the object's +Z with `motorTorque`, brakes, and grips sideways. Steering turns
/// the wheel about the object's up axis; positive angles turn towards +X (to the right).
///
/// A wheel rolls on solid colliders (never triggers or its own body). Ray casts and sphere
/// overlaps see it as a sphere of `radius` at the wheel's current centre; it never takes part
/// in contacts or trigger volumes (`isTrigger` is ignored). A wheel with no body above it
/// does nothing. The radius scales with the object's largest scale axis, the suspension with
/// its Y scale.
///
/// Laid out in two cache lines (the game's car steers and drives its four every step, and
/// the physics reads them back in the same step).
class alignas(64) WheelCollider final : public Collider {
 public:
  /// Wheel radius, local units, above 0.
  float radius = 0.5f;
  /// Suspension length at rest, local units, at least 0; the wheel centre hangs this far
  /// below the mount point when nothing presses on it.
  float suspensionDistance = 0.3f;
  /// Spring acceleration given to the body per unit of compression (per wheel, per second²);
  /// mass-independent, so one value suits cars of any mass.
  float suspensionStiffness = 20.0f;
  /// Damping acceleration per unit of suspension speed (per wheel, per second).
  float suspensionDamping = 2.3f;
  /// Grip: the largest road force as a multiple of the load on the wheel.
  float friction = 1.5f;
  /// Newton metres at the axle; the road force is motorTorque / radius. Positive drives forward.
  float motorTorque = 0.0f;
  /// Newton metres of braking, at least 0.
  float brakeTorque = 0.0f;
  /// Degrees about the object's up axis; positive turns right.
  float steerAngle = 0.0f;

  /// World position of the wheel centre and rotation of the wheel (steer and spin included),
  /// as of the last physics step; the mount point and the object's rotation when the wheel
  /// is not on a simulated body.
  void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;
  /// The same pose in the frame of the wheel's own object: the mount point moved down the
  /// suspension, turned by the steer and the spin (off a simulated body: `center`, unturned).
  /// Needs no walk up the object tree, since the object moves with its body. False (nothing
  /// written) when the object, its body or a transform between them is scaled: then only
  /// `GetWorldPose` gives the pose.
  bool GetLocalPose(glm::vec3& position, glm::quat& rotation) const;
  /// True when the suspension ray touched ground at the last step.
  bool IsGrounded() const;
  /// Spin speed, revolutions per minute, as of the last step.
  float Rpm() const;

  /// Engine only: the wheel's suspension, steer and spin after the last physics step, kept
  /// beside its fields so that following the wheel reads no other memory. Written by the
  /// physics whenever they change; `onBody` is false while the wheel is on no simulated body.
  struct PoseInternal {
    bool onBody = false;
    bool unscaledMount = false;  // the body and the transforms from the object's parent to it
    bool grounded = false;       // the suspension ray met ground at the last step
    float suspensionLength = 0.0f;
    float steering = 0.0f;       // radians
    float rotation = 0.0f;       // radians
    float deltaRotation = 0.0f;  // radians turned in the last step, times the spin kept after it
  };
  PoseInternal poseInternal;

  ColliderShapeInternal ShapeInternal() const override {
    ColliderShapeInternal shape;
    shape.kind = ColliderShapeInternal::Kind::Wheel;
    shape.center = center;
    shape.radius = radius;
    shape.height = suspensionDistance;
    return shape;
  }
};
static_assert(sizeof(WheelCollider) <= 128, "WheelCollider: keep it to two cache lines");

}  // namespace bd
