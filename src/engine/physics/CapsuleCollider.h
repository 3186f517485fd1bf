#pragma once

#include "engine/physics/Collider.h"

namespace bd {

/// A capsule around `center`: a cylinder of `radius` capped by two half spheres, `height`
/// long end to end along `direction`. A height below twice the radius gives a sphere.
class CapsuleCollider final : public Collider {
 public:
  /// Local units, at least 0.
  float radius = 0.5f;
  /// End to end, caps included; local units.
  float height = 2.0f;
  /// The local axis the capsule's length runs along.
  Axis direction = Axis::Y;

  ColliderShapeInternal ShapeInternal() const override {
    ColliderShapeInternal shape;
    shape.kind = ColliderShapeInternal::Kind::Capsule;
    shape.center = center;
    shape.radius = radius;
    shape.height = height;
    shape.axis = direction;
    return shape;
  }
};

}  // namespace bd
