#pragma once

#include <glm/glm.hpp>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace bd {

class PhysicsWorld;
class Rigidbody;
struct BulletCollider;

/// Engine only: the shape a collider describes, in its object's local frame before scale.
struct ColliderShapeInternal {
  enum class Kind { Box, Sphere, Capsule, Wheel };
  Kind kind = Kind::Box;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};  // box: full edge lengths
  float radius = 0.5f;   // sphere, capsule, wheel
  float height = 2.0f;   // capsule: end to end, caps included; wheel: suspension distance
  Axis axis = Axis::Y;   // capsule: the axis its length runs along
};

/// Base of every collider. A collider on an object with a `Rigidbody`, or below one (with
/// no nearer body), is part of that body's shape and moves with it; any other collider is
/// static and follows its transform at each physics step. The object's scale scales the
/// shape. Queries and callbacks name the single collider involved, never the whole body.
///
/// A trigger (`isTrigger`) never pushes anything: it reports `OnTriggerEnter` and
/// `OnTriggerExit` when colliders of a body (or a body-carried trigger and a static collider)
/// start and stop overlapping it. Two triggers never report each other.
///
/// Field changes are picked up at the next physics step. A disabled collider, or one whose
/// object is inactive or destroyed, is out of the world.
class Collider : public Component {
 public:
  ~Collider() override;

  /// Reports overlaps instead of colliding.
  bool isTrigger = false;

 private:
  // Ahead of `center`, so that a subclass's fields follow it without a gap: a wheel collider
  // then fits in two cache lines.
  PhysicsWorld* world = nullptr;  // set while registered; the engine's world outlives scenes
  BulletCollider* record = nullptr;

 public:
  /// Shape centre in the object's local frame (scaled with the object).
  glm::vec3 center{0.0f};

  /// The body this collider belongs to, or null for a static collider.
  Rigidbody* AttachedRigidbody() const;

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

  /// Engine only: the shape this collider stands for.
  virtual ColliderShapeInternal ShapeInternal() const = 0;
  /// Engine only: the world's record of this collider; null while out of the world.
  BulletCollider* RecordInternal() const { return record; }
  void SetRecordInternal(BulletCollider* value) { record = value; }

 protected:
  Collider() = default;
};

}  // namespace bd
