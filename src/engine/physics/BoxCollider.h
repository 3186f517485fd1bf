#pragma once

#include "engine/physics/Collider.h"

namespace bd {

/// A box of `size` edge lengths around `center`, aligned with its object's axes.
class BoxCollider final : public Collider {
 public:
  /// Full edge lengths in local units; each at least 0.
  glm::vec3 size{1.0f};

  ColliderShapeInternal ShapeInternal() const override {
    ColliderShapeInternal shape;
    shape.kind = ColliderShapeInternal::Kind::Box;
    shape.center = center;
    shape.size = size;
    return shape;
  }
};

}  // namespace bd
