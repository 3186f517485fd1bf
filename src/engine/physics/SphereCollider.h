#pragma once

#include "engine/physics/Collider.h"

namespace bd {

/// A sphere of `radius` around `center`; a non-uniform scale uses its largest axis.
class SphereCollider final : public Collider {
 public:
  /// Local units, at least 0.
  float radius = 0.5f;

  ColliderShapeInternal ShapeInternal() const override {
    ColliderShapeInternal shape;
    shape.kind = ColliderShapeInternal::Kind::Sphere;
    shape.center = center;
    shape.radius = radius;
    return shape;
  }
};

}  // namespace bd
