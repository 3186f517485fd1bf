#pragma once

// Exact tests between the engine's collider shapes (boxes, spheres, capsules and wheel
// spheres), used by queries and trigger volumes: much cheaper than Bullet's general
// contact machinery for a yes/no answer.

#include "engine/physics/BulletWorld.h"

namespace bd {

/// World box around `geom` (its pose is in world space).
void GeomAabb(const ShapeGeom& geom, btVector3& aabbMin, btVector3& aabbMax);

/// The first hit of the ray `from + t·dir` (`dir` unit length) with 0 ≤ t ≤ `maxDistance`.
/// A ray starting inside the shape hits at t = 0 when `hitInside`, otherwise not at all.
bool RayGeom(const ShapeGeom& geom, const btVector3& from, const btVector3& dir, btScalar maxDistance,
             bool hitInside, btScalar& t, btVector3& normal);

/// True when the sphere touches or overlaps the shape.
bool SphereTouchesGeom(const btVector3& center, btScalar radius, const ShapeGeom& geom);

/// True when the two shapes touch or overlap. The convex shapes are the Bullet shapes of
/// the same geometry, used only for box–capsule pairs.
bool GeomsOverlap(const ShapeGeom& a, const btConvexShape& shapeA, const ShapeGeom& b,
                  const btConvexShape& shapeB);

}  // namespace bd
