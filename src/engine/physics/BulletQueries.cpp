/*
 * Finds the colliders a ray or sphere meets, and the ground under wheel rays. Raycast and
 * OverlapSphere first call Prepare, then gather candidates from the broadphase by bounding box,
 * expand each into its colliders, and run the exact geometry test on those in world space. Wheel
 * rays skip the broadphase: they walk a list of ground shapes already held by the world, with a
 * box check ahead of the exact test.
 */
#include <cmath>

#include "engine/physics/BulletGeometry.h"
#include "engine/physics/BulletWorld.h"
#include "engine/scene/GameObject.h"

namespace bd {
namespace {

// Keeps the end point finite when a caller passes an infinite distance; infinity times a zero
// direction component would be NaN.
constexpr float kMaxRayLength = 1e6f;
// Room around a wheel ray's box, far above the rounding of the exact test.
constexpr btScalar kRayBoxPad = 1e-3f;

struct AabbCandidates : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Bullet leaves it to the derived class to fill in the inverse direction, its signs and the ray
// length, which its box tests read during the walk.
struct RayCandidates : btBroadphaseRayCallback {
  std::vector<const btCollisionObject*> found;
  RayCandidates(const btVector3& from, const btVector3& to) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a large finite number, because an infinite inverse could turn into
      // NaN when multiplied by zero.
      m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

bool Eligible(const BulletCollider& record, QueryTriggers triggers) {
  return record.index >= 0 && !(record.isTrigger && triggers == QueryTriggers::Ignore);
}

bool OnLayer(const BulletCollider& record, uint32_t mask) {
  return (LayerBit(record.collider->GetGameObject().layer) & mask) != 0;
}

// Calls `visit` for every collider a broadphase candidate stands for.
template <class Visit>
void ForEachCollider(const btCollisionObject* object, Visit&& visit) {
  // The user index says what the user pointer points to, so it must be checked before either cast.
  // A body stands for all its solids and wheels, and each is visited even if only the body's
  // overall box was met.
  if (object->getUserIndex() == kBodyObject) {
    const auto& body = *static_cast<const BulletBody*>(object->getUserPointer());
    for (const BulletCollider* record : body.solids) visit(*record);
    for (const BulletCollider* record : body.wheels) visit(*record);
  } else if (object->getUserIndex() == kColliderObject) {
    visit(*static_cast<const BulletCollider*>(object->getUserPointer()));
  }
}

}  // namespace

ShapeGeom BulletWorld::WorldGeom(const BulletCollider& record) const {
  ShapeGeom geom = record.local;
  // Without a body the stored pose is already the world pose.
  if (record.body == nullptr) return geom;
  if (record.isWheel) {
    geom.pose.setOrigin(WheelCenter(record));  // a sphere: its turn does not matter
  } else {
    geom.pose = record.body->body->getWorldTransform() * record.local.pose;
  }
  return geom;
}

std::optional<RaycastHit> BulletWorld::Raycast(const btVector3& from, const btVector3& direction,
                                               float maxDistance, uint32_t mask, QueryTriggers triggers) {
  Prepare();
  btScalar length = direction.length();
  // Written as negated comparisons so that NaN is rejected along with zero or negative values. An
  // infinite `maxDistance` passes and is capped below.
  if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return std::nullopt;
  btVector3 dir = direction / length;
  btScalar reach = std::min(maxDistance, kMaxRayLength);
  RayCandidates candidates(from, from + dir * reach);
  broadphase.rayTest(from, from + dir * reach, candidates);
  const BulletCollider* best = nullptr;
  btScalar bestT = reach;
  btVector3 bestNormal(0, 0, 0);
  for (const btCollisionObject* object : candidates.found) {
    ForEachCollider(object, [&](const BulletCollider& record) {
      if (!Eligible(record, triggers)) return;
      btScalar t;
      btVector3 normal;
      // `bestT` shrinks with each accepted hit, so later shapes must be nearer; on a tie the first
      // one stays. The null check lets a hit at exactly `reach` count. The mask is checked before
      // `bestT` changes, so a shape on another layer cannot hide one behind it. A shape the ray
      // starts inside is passed over.
      if (RayGeom(WorldGeom(record), from, dir, bestT, false, t, normal) && (best == nullptr || t < bestT) &&
          OnLayer(record, mask)) {
        best = &record;
        bestT = t;
        bestNormal = normal;
      }
    });
  }
  if (best == nullptr) return std::nullopt;
  RaycastHit hit;
  hit.collider = best->collider;
  // Null for a collider that belongs to no body.
  hit.rigidbody = best->body != nullptr ? best->body->rigidbody : nullptr;
  hit.point = ToGlm(from + dir * bestT);
  hit.normal = ToGlm(bestNormal);
  hit.distance = bestT;
  return hit;
}

std::vector<Collider*> BulletWorld::OverlapSphere(const btVector3& center, float radius, uint32_t mask,
                                                  QueryTriggers triggers) {
  Prepare();
  std::vector<Collider*> found;
  // Rejects negative and NaN radii; zero is allowed and tests a single point.
  if (!(radius >= 0.0f)) return found;
  btVector3 reach(radius, radius, radius);
  AabbCandidates candidates;
  // The box is larger than the sphere, so candidates near its corners are dropped by the exact
  // test below.
  broadphase.aabbTest(center - reach, center + reach, candidates);
  for (const btCollisionObject* object : candidates.found) {
    ForEachCollider(object, [&](const BulletCollider& record) {
      if (Eligible(record, triggers) && SphereTouchesGeom(center, radius, WorldGeom(record)) &&
          OnLayer(record, mask))
        found.push_back(record.collider);
    });
  }
  return found;
}

void BulletWorld::AddWheelGround(const btCollisionObject& candidate, BulletBody& body) const {
  const int kind = candidate.getUserIndex();
  // Leaves out the car's own body, so its wheels never find their own car as ground. The list
  // borrows the pointers and owns nothing.
  if ((kind == kBodyObject && candidate.getUserPointer() != &body) || kind == kColliderObject)
    body.ground.push_back(&candidate);
}

void BulletWorld::GatherWheelGround(const std::vector<const btCollisionObject*>& candidates,
                                    BulletBody& body) {
  body.ground.clear();
  for (const btCollisionObject* object : candidates) AddWheelGround(*object, body);
}

// `dir` must be unit length. `distance` and `normal` are left untouched on a miss.
bool BulletWorld::SolidRay(const btVector3& from, const btVector3& dir, btScalar length, btScalar& distance,
                           btVector3& normal) const {
  bool hit = false;
  btScalar bestT = length;
  // The ray's own box, a hair larger than the segment, rules out most shapes before the
  // exact test: a car's neighbours are among its ground but seldom under its wheels.
  const btVector3 to = from + dir * length;
  const btVector3 pad(kRayBoxPad, kRayBoxPad, kRayBoxPad);
  btVector3 rayLo = from, rayHi = from;
  // Taken per component because the ray may point either way along an axis. From (0, 1, 0)
  // straight down for 0.5, the padded box runs from (-0.001, 0.499, -0.001) to (0.001, 1.001,
  // 0.001).
  rayLo.setMin(to);
  rayHi.setMax(to);
  rayLo -= pad;
  rayHi += pad;
  for (size_t i = 0; i < wheelGround.size(); ++i) {
    // Two boxes entries per shape, low corner then high, in the same order as `wheelGround`; the
    // two arrays must be kept in step.
    const btVector3& lo = wheelGroundBoxes[2 * i];
    const btVector3& hi = wheelGroundBoxes[2 * i + 1];
    if (rayHi.x() < lo.x() || rayLo.x() > hi.x() || rayHi.y() < lo.y() || rayLo.y() > hi.y() ||
        rayHi.z() < lo.z() || rayLo.z() > hi.z())
      continue;
    const ShapeGeom& geom = wheelGround[i];
    btScalar t;
    btVector3 n;
    // Unlike Raycast, a ray that starts inside a shape does hit, at distance 0 with the normal
    // facing back along the ray.
    if (RayGeom(geom, from, dir, bestT, true, t, n) && (!hit || t < bestT)) {
      hit = true;
      bestT = t;
      normal = n;
    }
  }
  if (hit) distance = bestT;
  return hit;
}

}  // namespace bd
