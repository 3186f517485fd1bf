/*
 * Answers ray, overlap and bounding-box questions for single shapes by switching on the shape's
 * kind. A capsule is reduced to a core segment plus a radius, and a sphere or wheel to a centre
 * plus a radius, so most tests become a squared distance compared with a squared reach. Ray tests
 * work out the entry distance and surface normal per kind, and the distance limit is applied
 * afterwards in one place. Pair tests go from the cheapest case to the dearest, and box against
 * capsule alone goes to Bullet's GJK solver. No state is kept between calls, and both shapes of a
 * pair must be posed in the same space.
 */
#include "engine/physics/BulletGeometry.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace bd {
namespace {

using Kind = ColliderShapeInternal::Kind;

// Compared with squared lengths as well as plain values: against a squared length, 1e-6 stands for
// a length of 0.001.
constexpr btScalar kEpsilon = 1e-6f;

bool IsRound(Kind kind) { return kind == Kind::Sphere || kind == Kind::Wheel; }

// Ends of the capsule's core, which are the centres of its round caps. `halfHeight` leaves the
// caps out, so callers add the radius themselves.
void Segment(const ShapeGeom& g, btVector3& p, btVector3& q) {
  btVector3 axis = g.pose.getBasis().getColumn(g.axis);
  p = g.pose.getOrigin() - axis * g.halfHeight;
  q = g.pose.getOrigin() + axis * g.halfHeight;
}

btVector3 ClosestOnSegment(const btVector3& point, const btVector3& p, const btVector3& q) {
  btVector3 d = q - p;
  btScalar len2 = d.length2();
  // A segment this short is treated as the point `p`, which also keeps the division below away
  // from zero.
  if (len2 < kEpsilon) return p;
  // Clamping keeps the result on the segment: for a core from x = 0 to 10 and a point at x = 13, s
  // is 130 / 100 = 1.3, clamped to 1, which gives `q`.
  btScalar s = std::clamp((point - p).dot(d) / len2, btScalar(0), btScalar(1));
  return p + d * s;
}

// Squared distance between segments p1q1 and p2q2.
btScalar SegmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                 const btVector3& q2) {
  btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  btScalar s = 0, t = 0;
  if (a <= kEpsilon && e <= kEpsilon) return r.length2();
  if (a <= kEpsilon) {
    t = std::clamp(f / e, btScalar(0), btScalar(1));
  } else {
    btScalar c = d1.dot(r);
    if (e <= kEpsilon) {
      s = std::clamp(-c / a, btScalar(0), btScalar(1));
    } else {
      btScalar b = d1.dot(d2);
      btScalar denom = a * e - b * b;
      // Parallel segments bring `denom` to about zero and have no single best s, so 0 is taken and
      // t is fitted to it below.
      s = denom > kEpsilon ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      // The best t for this s. When it falls outside 0 to 1 it is pinned to that end, and s must
      // then be solved again for the pinned point, or the distance would come out too large.
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Works in the box's own frame, where only the axes on which the point lies beyond a face add to
// the sum. With half extents of 1 and a local point (4, 5, 0) the excesses are 3 and 4, giving 25;
// a point inside gives 0.
btScalar PointBoxDistance2(const btVector3& point, const ShapeGeom& box) {
  btVector3 local = box.pose.invXform(point);
  btScalar d2 = 0;
  for (int i = 0; i < 3; ++i) {
    btScalar v = std::abs(local[i]) - box.halfExtents[i];
    if (v > 0) d2 += v * v;
  }
  return d2;
}

bool BoxBox(const ShapeGeom& a, const ShapeGeom& b) {
  // Separating axis test over the 15 candidate axes.
  const btMatrix3x3& ba = a.pose.getBasis();
  const btMatrix3x3& bb = b.pose.getBasis();
  btVector3 ua[3] = {ba.getColumn(0), ba.getColumn(1), ba.getColumn(2)};
  btVector3 ub[3] = {bb.getColumn(0), bb.getColumn(1), bb.getColumn(2)};
  btScalar r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = ua[i].dot(ub[j]);
      // The small addition covers edges that are nearly parallel: their cross product is close to
      // zero, and rounding alone could otherwise report a separation that is not there.
      absR[i][j] = std::abs(r[i][j]) + kEpsilon;
    }
  btVector3 d = b.pose.getOrigin() - a.pose.getOrigin();
  btScalar t[3] = {d.dot(ua[0]), d.dot(ua[1]), d.dot(ua[2])};
  const btVector3& ea = a.halfExtents;
  const btVector3& eb = b.halfExtents;
  for (int i = 0; i < 3; ++i) {
    // Reach of `b` along a face axis of `a`. The boxes are apart as soon as the centre distance on
    // one axis exceeds both reaches together, so touching counts as overlap.
    btScalar rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::abs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    btScalar ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is the cross product of edge i of `a` and edge j of `b`. It is perpendicular to
      // both edges, so only the other two extents of each box contribute. It is not normalised,
      // which is harmless because both sides of the comparison scale alike.
      btScalar ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      btScalar rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Solves the quadratic for a unit `dir`, so its leading coefficient is 1. From (-3, 0, 0) along +x
// to a unit sphere at the origin: b = -3, c = 8, disc = 1, so t = 2 and the normal is (-1, 0, 0).
bool RaySphere(const btVector3& center, btScalar radius, const btVector3& from, const btVector3& dir,
               bool hitInside, btScalar& t, btVector3& normal) {
  btVector3 m = from - center;
  btScalar b = m.dot(dir);
  btScalar c = m.length2() - radius * radius;
  // A start exactly on the surface counts as inside.
  if (c <= 0) {
    if (!hitInside) return false;
    t = 0;
    normal = -dir;
    return true;
  }
  if (b > 0) return false;
  btScalar disc = b * b - c;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  if (t < 0) t = 0;
  normal = (from + dir * t - center).normalized();
  return true;
}

bool RayBox(const ShapeGeom& g, const btVector3& from, const btVector3& dir, bool hitInside, btScalar& t,
            btVector3& normal) {
  btVector3 o = g.pose.invXform(from);
  // The transpose undoes the rotation and keeps lengths, so t means the same distance in the box's
  // frame as in the world.
  btVector3 d = g.pose.getBasis().transpose() * dir;
  btScalar tMin = -BT_LARGE_FLOAT, tMax = BT_LARGE_FLOAT;
  int axis = -1;
  btScalar sign = 0;
  for (int i = 0; i < 3; ++i) {
    btScalar e = g.halfExtents[i];
    // The ray runs along this pair of faces and never crosses them: it misses if it starts outside
    // them, and otherwise they set no limit.
    if (std::abs(d[i]) < kEpsilon) {
      if (std::abs(o[i]) > e) return false;
      continue;
    }
    btScalar inv = 1 / d[i];
    btScalar t1 = (-e - o[i]) * inv, t2 = (e - o[i]) * inv;
    btScalar s = -1;  // entering through the -e face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    // The latest entry over the three axes is where the ray enters the box, so its axis and sign
    // give the face normal.
    if (t1 > tMin) {
      tMin = t1;
      axis = i;
      sign = s;
    }
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return false;
  }
  if (tMax < 0) return false;
  if (tMin < 0 || axis < 0) {
    if (!hitInside) return false;
    t = 0;
    normal = -dir;
    return true;
  }
  t = tMin;
  btVector3 localNormal(0, 0, 0);
  localNormal[axis] = sign;
  normal = g.pose.getBasis() * localNormal;
  return true;
}

bool RayCapsule(const ShapeGeom& g, const btVector3& from, const btVector3& dir, bool hitInside, btScalar& t,
                btVector3& normal) {
  btVector3 p, q;
  Segment(g, p, q);
  btScalar r = g.radius;
  // Settling the inside case here lets the cap tests below assume a start outside both end
  // spheres.
  if ((from - ClosestOnSegment(from, p, q)).length2() <= r * r) {
    if (!hitInside) return false;
    t = 0;
    normal = -dir;
    return true;
  }
  bool hit = false;
  btScalar best = BT_LARGE_FLOAT;
  btVector3 axis = q - p;
  btScalar length = axis.length();
  if (length > kEpsilon) {
    axis /= length;
    btVector3 m = from - p;
    // Without their parts along the axis, the ray and start reduce the side wall to a circle.
    // `dPerp` is no longer unit length, hence the division by `a`.
    btVector3 dPerp = dir - axis * dir.dot(axis);
    btVector3 mPerp = m - axis * m.dot(axis);
    btScalar a = dPerp.length2();
    if (a > kEpsilon) {
      btScalar b = mPerp.dot(dPerp);
      btScalar c = mPerp.length2() - r * r;
      btScalar disc = b * b - a * c;
      if (disc >= 0) {
        btScalar tc = (-b - std::sqrt(disc)) / a;
        btScalar s = (m + dir * tc).dot(axis);
        // The side wall counts only between the cap centres; beyond them the end spheres decide.
        if (tc >= 0 && s >= 0 && s <= length) {
          hit = true;
          best = tc;
          normal = (mPerp + dPerp * tc) / r;
        }
      }
    }
  }
  for (const btVector3* end : {&p, &q}) {
    btScalar te;
    btVector3 ne;
    if (RaySphere(*end, r, from, dir, false, te, ne) && te < best) {
      hit = true;
      best = te;
      normal = ne;
    }
  }
  if (hit) t = best;
  return hit;
}

}  // namespace

void GeomAabb(const ShapeGeom& g, btVector3& aabbMin, btVector3& aabbMax) {
  const btVector3& origin = g.pose.getOrigin();
  btVector3 extent;
  switch (g.kind) {
    case Kind::Box: {
      // Each row of absolute values gives the reach along one world axis. Half extents (2, 1, 1)
      // turned 90 degrees about z become (1, 2, 1).
      btMatrix3x3 abs = g.pose.getBasis().absolute();
      extent = btVector3(abs[0].dot(g.halfExtents), abs[1].dot(g.halfExtents), abs[2].dot(g.halfExtents));
      break;
    }
    case Kind::Capsule: {
      btVector3 axis = g.pose.getBasis().getColumn(g.axis) * g.halfHeight;
      extent = axis.absolute() + btVector3(g.radius, g.radius, g.radius);
      break;
    }
    case Kind::Sphere:
    case Kind::Wheel:
      extent = btVector3(g.radius, g.radius, g.radius);
      break;
  }
  aabbMin = origin - extent;
  aabbMax = origin + extent;
}

bool RayGeom(const ShapeGeom& g, const btVector3& from, const btVector3& dir, btScalar maxDistance,
             bool hitInside, btScalar& t, btVector3& normal) {
  bool hit = false;
  switch (g.kind) {
    case Kind::Box:
      hit = RayBox(g, from, dir, hitInside, t, normal);
      break;
    case Kind::Capsule:
      hit = RayCapsule(g, from, dir, hitInside, t, normal);
      break;
    case Kind::Sphere:
    case Kind::Wheel:
      hit = RaySphere(g.pose.getOrigin(), g.radius, from, dir, hitInside, t, normal);
      break;
  }
  // `t` and `normal` may have been written even when the hit is too far, so callers must read them
  // only after a true result.
  return hit && t <= maxDistance;
}

// The reach is squared, so `radius` must not be negative: the sign would be lost.
bool SphereTouchesGeom(const btVector3& center, btScalar radius, const ShapeGeom& g) {
  switch (g.kind) {
    case Kind::Box:
      return PointBoxDistance2(center, g) <= radius * radius;
    case Kind::Capsule: {
      btVector3 p, q;
      Segment(g, p, q);
      btScalar reach = radius + g.radius;
      return (center - ClosestOnSegment(center, p, q)).length2() <= reach * reach;
    }
    case Kind::Sphere:
    case Kind::Wheel: {
      btScalar reach = radius + g.radius;
      return (center - g.pose.getOrigin()).length2() <= reach * reach;
    }
  }
  return false;
}

bool GeomsOverlap(const ShapeGeom& a, const btConvexShape& shapeA, const ShapeGeom& b,
                  const btConvexShape& shapeB) {
  if (IsRound(a.kind)) return SphereTouchesGeom(a.pose.getOrigin(), a.radius, b);
  if (IsRound(b.kind)) return SphereTouchesGeom(b.pose.getOrigin(), b.radius, a);
  if (a.kind == Kind::Box && b.kind == Kind::Box) return BoxBox(a, b);
  if (a.kind == Kind::Capsule && b.kind == Kind::Capsule) {
    btVector3 p1, q1, p2, q2;
    Segment(a, p1, q1);
    Segment(b, p2, q2);
    btScalar reach = a.radius + b.radius;
    return SegmentSegmentDistance2(p1, q1, p2, q2) <= reach * reach;
  }
  // Box and capsule: distance between the shapes' cores, then their margins.
  btGjkEpaSolver2::sResults results;
  btVector3 guess = b.pose.getOrigin() - a.pose.getOrigin();
  // Coinciding centres give no direction to start the search from, so an arbitrary one is used.
  if (guess.length2() < kEpsilon) guess = btVector3(1, 0, 0);
  // False covers both overlapping cores and a search that did not converge; only the first counts
  // as contact.
  if (!btGjkEpaSolver2::Distance(&shapeA, a.pose, &shapeB, b.pose, guess, results))
    return results.status == btGjkEpaSolver2::sResults::Penetrating;
  return results.distance <= shapeA.getMargin() + shapeB.getMargin();
}

}  // namespace bd
