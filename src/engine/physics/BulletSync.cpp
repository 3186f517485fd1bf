#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

#include <cstddef>

#include "engine/physics/BulletPrefetch.h"
#include "engine/physics/BulletWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace bd {
namespace {

// Radians per second above which a body's spin gets Bullet's gyroscopic term.
constexpr btScalar kGyroscopicSpin = 1.0f;

// The change check and the wheels of a body read its record, its component, transform and
// Bullet body, its wheel mounts and kept ground, and then each collider (and its
// object's transform) through the record: a chain of reads that would each wait on memory
// with thousands of cars. They are asked for a few bodies ahead, the record first, what it
// points at once it has arrived, and what that points at after.
constexpr size_t kRecordsAhead = 8;
constexpr size_t kTargetsAhead = 5;
constexpr size_t kCollidersAhead = 2;
// The part of a body's record that steps read: its first six cache lines.
constexpr size_t kBodyHotBytes = offsetof(BulletBody, rigidStorage);
// The part of a collider's record that the wheel rays read of their ground: up to its shape.
constexpr size_t kColliderHotBytes = offsetof(BulletCollider, handle);

void PrefetchAhead(const std::vector<BulletWorld::BodyPtr>& bodies,
                   const std::vector<BulletCollider*>& slotRecords, size_t i) {
  if (i + kRecordsAhead < bodies.size()) {
    PrefetchBlock(bodies[i + kRecordsAhead].get(), kBodyHotBytes);
  }
  if (i + kTargetsAhead < bodies.size()) {
    const BulletBody& body = *bodies[i + kTargetsAhead];
    Prefetch(body.rigidbody);
    Prefetch(body.transform);
    PrefetchBlock(body.body.get(), sizeof(btRigidBody));
    Prefetch(body.stamps.data());
    Prefetch(body.mounts.data());
    Prefetch(body.ground.data());
  }
  if (i + kCollidersAhead < bodies.size()) {
    const BulletBody& body = *bodies[i + kCollidersAhead];
    for (const AttachedStamp& stamp : body.stamps) {
      Prefetch(stamp.collider);
      if (stamp.place == AttachedStamp::Place::Child) Prefetch(body.childStamps[stamp.own].transform);
    }
    PrefetchBlock(body.mounts.data(), sizeof(WheelMount) * body.mounts.size());
    for (const WheelMount& mount : body.mounts) Prefetch(mount.wheel);
    for (const btCollisionObject* object : body.ground) PrefetchObject(object);
  }
  // Then the records of the solids they hold.
  if (i + 1 < bodies.size()) {
    for (const btCollisionObject* object : bodies[i + 1]->ground) {
      const int slot = object->getUserIndex2();
      if (object->getUserIndex() == kBodyObject && slot >= 0 &&
          static_cast<size_t>(slot) < slotRecords.size())
        PrefetchBlock(slotRecords[static_cast<size_t>(slot)], kColliderHotBytes);
      else
        PrefetchBlock(object->getUserPointer(), kColliderHotBytes);
    }
  }
}

// Writing poses back reads each body's record, Bullet body and transform.
void PrefetchPoseAhead(const std::vector<BulletWorld::BodyPtr>& bodies, size_t i) {
  if (i + kRecordsAhead < bodies.size()) PrefetchBlock(bodies[i + kRecordsAhead].get(), kBodyHotBytes);
  if (i + kTargetsAhead < bodies.size()) {
    const BulletBody& body = *bodies[i + kTargetsAhead];
    PrefetchObject(body.body.get());
    Prefetch(body.transform);
  }
}

}  // namespace

void BulletDynamicsWorld::updateAabbs() {
  if (boxesFresh) {
    boxesFresh = false;
    return;
  }
  RefreshAabbs();
}

void BulletDynamicsWorld::RefreshAabbs() {
  const int count = m_collisionObjects.size();
  for (int i = 0; i < count; ++i) {
    PrefetchForBoxes(i);
    RefreshAabb(*m_collisionObjects[i]);
  }
}

void BulletDynamicsWorld::PrefetchForBoxes(int i) const {
  // Each object's pose, its owner's record and its broadphase proxy, a few objects ahead.
  constexpr int kObjectsAhead = 12, kOwnersAhead = 6, kLeavesAhead = 3;
  const int count = m_collisionObjects.size();
  if (i + kObjectsAhead < count) PrefetchObject(m_collisionObjects[i + kObjectsAhead]);
  if (i + kOwnersAhead < count) {
    const btCollisionObject* ahead = m_collisionObjects[i + kOwnersAhead];
    if (ahead->getUserIndex() == kBodyObject) {
      PrefetchBlock(ahead->getUserPointer(), kBodyHotBytes);
    } else {
      PrefetchOwner(ahead);
    }
    Prefetch(ahead->getBroadphaseHandle());
  }
  if (i + kLeavesAhead < count)
    if (const auto* proxy =
            static_cast<const btDbvtProxy*>(m_collisionObjects[i + kLeavesAhead]->getBroadphaseHandle()))
      __builtin_prefetch(proxy->leaf);
}

void BulletDynamicsWorld::RefreshAabb(btCollisionObject& object) {
  const bool active = object.isActive();
  if (object.getUserIndex() == kBodyObject) {
    auto& body = *static_cast<BulletBody*>(object.getUserPointer());
    if (!active && !body.boxAsleep) {
      // The step that put it to sleep moved it after the step's own pass.
      UpdateAabb(object);
      body.boxAsleep = true;
      return;
    }
    body.boxAsleep = !active;
  }
  if (m_forceUpdateAllAabbs || active) UpdateAabb(object);
}

void BulletDynamicsWorld::UpdateAabb(btCollisionObject& object) {
  btVector3 aabbMin, aabbMax;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), aabbMin, aabbMax);
  if (object.getUserIndex() == kBodyObject) {
    auto& body = *static_cast<BulletBody*>(object.getUserPointer());
    if (!body.mounts.empty()) {
      const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                gContactBreakingThreshold);
      body.solidAabbMin = aabbMin - threshold;
      body.solidAabbMax = aabbMax + threshold;
      btVector3 wheelMin, wheelMax;
      btTransformAabb(body.wheelAabbMin, body.wheelAabbMax, 0.0f, object.getWorldTransform(), wheelMin,
                      wheelMax);
      if (body.solids.empty()) {
        aabbMin = wheelMin;
        aabbMax = wheelMax;
      } else {
        aabbMin.setMin(wheelMin);
        aabbMax.setMax(wheelMax);
      }
    }
  }
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  aabbMin -= threshold;
  aabbMax += threshold;
  m_broadphasePairCache->setAabb(object.getBroadphaseHandle(), aabbMin, aabbMax, m_dispatcher1);
}

namespace {

// The box a broadphase object's solids take up: a wheeled body's own, anyone else's broadphase
// box. False for a wheeled body without solids, which touches nothing.
bool SolidBox(const btBroadphaseProxy& proxy, const btVector3*& lo, const btVector3*& hi) {
  const auto& object = *static_cast<const btCollisionObject*>(proxy.m_clientObject);
  if (object.getUserIndex() == kBodyObject) {
    const auto& body = *static_cast<const BulletBody*>(object.getUserPointer());
    if (!body.mounts.empty()) {
      if (body.solids.empty()) return false;
      lo = &body.solidAabbMin;
      hi = &body.solidAabbMax;
      return true;
    }
  }
  lo = &proxy.m_aabbMin;
  hi = &proxy.m_aabbMax;
  return true;
}

}  // namespace

void BulletWorld::SolidsNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
  // Cars side by side on a belt pair through their wheels' part of their boxes; their bodies,
  // apart by more than the contact threshold, can have no contact, which is what Bullet's box
  // test would find. The points an earlier touch left go as Bullet's refresh would drop them.
  if (btOverlappingPairCache* cache = static_cast<BulletDispatcher&>(dispatcher).pairs) {
    const btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    if (pairs.size() > 0 && &pair >= &pairs[0] && &pair < &pairs[0] + pairs.size())
      PrefetchPairsAhead(pairs, static_cast<int>(&pair - &pairs[0]));
  }
  if (BulletWorld* owner = static_cast<BulletDispatcher&>(dispatcher).owner;
      owner != nullptr && owner->groundIndexing)
    owner->IndexPair(*pair.m_pProxy0, *pair.m_pProxy1);
  const btVector3 *loA = nullptr, *hiA = nullptr, *loB = nullptr, *hiB = nullptr;
  const bool solids = SolidBox(*pair.m_pProxy0, loA, hiA) && SolidBox(*pair.m_pProxy1, loB, hiB);
  if (!solids || !TestAabbAgainstAabb2(*loA, *hiA, *loB, *hiB)) {
    if (pair.m_algorithm != nullptr) {
      static btManifoldArray manifolds;
      manifolds.resize(0);
      pair.m_algorithm->getAllContactManifolds(manifolds);
      for (int i = 0; i < manifolds.size(); ++i)
        if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void BulletDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                                 btDispatcher* dispatcher) {
  // The walk goes over the pairs in their order (as the index pass does) unless Bullet is
  // asked to sort them first; then the wheel pass works its ground out itself.
  const bool index = owner != nullptr && cache == pairs && !info.m_deterministicOverlappingPairs;
  if (index) {
    owner->BeginGroundIndex();
    owner->groundIndexing = true;
  } else if (owner != nullptr) {
    owner->groundIndexFresh = false;
  }
  btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, dispatcher);
  if (owner != nullptr) owner->groundIndexing = false;
}

btBroadphasePair* BulletPairWatch::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
  // A new pair goes last in the pair list, so an index pass would list its ground last too.
  if (owner != nullptr && owner->groundIndexFresh && owner->groundIndexEdits == owner->groundEdits &&
      !owner->groundIndexing)
    owner->IndexPair(*proxy0, *proxy1);
  return nullptr;
}

void* BulletPairWatch::removeOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*, btDispatcher*) {
  if (owner != nullptr) ++owner->groundEdits;
  return nullptr;
}

void BulletPairWatch::removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) {
  if (owner != nullptr) ++owner->groundEdits;
}

void BulletWorld::SyncIn(float step, bool applyForces) {
  // Static colliders follow their transforms. Placing one never changes which records are
  // static (a rebuilt one is put back), so the list stays valid through the loop.
  RefreshLists();
  for (BulletCollider* record : placedStatics) PlaceStatic(*record);
  groundIndexPasses = 0;

  for (size_t i = 0; i < bodies.size(); ++i) {
    PrefetchAhead(bodies, slotRecords, i);
    BulletBody& body = *bodies[i];
    Rigidbody& rb = *body.rigidbody;
    const Transform& t = rb.GetTransform();
    // A changed shape (a collider's fields, its place under the body, the body's scale) rebuilds.
    if (t.localScale != body.localScale || AttachedChanged(body, t)) Rebuild(body);
    ApplySettings(body, false);
    btRigidBody& b = *body.body;
    if (body.kinematic) {
      // Followed every step, so Bullet derives the velocity it pushes with.
      btTransform pose = BodyTransformFromObject(body);
      b.setWorldTransform(pose);
      world.UpdateAabb(b);
      body.parent = t.Parent();
      body.localPosition = t.localPosition;
      body.localRotation = t.localRotation;
    } else if (t.Parent() != body.parent || t.localPosition != body.localPosition ||
               t.localRotation != body.localRotation) {
      // Moved by game code: teleport, keeping the velocity.
      btTransform pose = BodyTransformFromObject(body);
      b.setWorldTransform(pose);
      b.setInterpolationWorldTransform(pose);
      b.activate(true);
      world.UpdateAabb(b);
      body.parent = t.Parent();
      body.localPosition = t.localPosition;
      body.localRotation = t.localRotation;
    }
    Rigidbody::PendingInternal& pending = rb.PendingForcesInternal();
    if (applyForces && pending.any) {
      if (!body.kinematic) {
        float invMass = b.getInvMass();
        glm::vec3 dv = (pending.force * invMass + pending.acceleration) * step + pending.impulse * invMass +
                       pending.velocityChange;
        btVector3 angularImpulse = ToBt(pending.torque * step + pending.angularImpulse);
        btVector3 dw = b.getInvInertiaTensorWorld() * angularImpulse +
                       ToBt(pending.angularAcceleration * step + pending.angularVelocityChange);
        b.setLinearVelocity(b.getLinearVelocity() + ToBt(dv));
        b.setAngularVelocity(b.getAngularVelocity() + dw);
        b.activate(true);
      }
      pending = {};
    }
    if (applyForces && !body.kinematic) {
      // Bullet's implicit gyroscopic term (a Newton solve per body per step) shapes how a
      // tumbling body spins; for one turning slowly, as every car riding a belt does, it is
      // vanishingly small, so it is worked out only for bodies that spin.
      const bool spinning = b.getAngularVelocity().length2() > kGyroscopicSpin * kGyroscopicSpin;
      const int flags = b.getFlags();
      b.setFlags(spinning ? flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                          : flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    if (applyForces && !body.mounts.empty() && !body.kinematic) DriveWheels(body, step);
    body.velocityBefore = ToGlm(b.getLinearVelocity());
  }
}

void BulletWorld::SyncOut() {
  // Bodies under one parent (a spawner's cars) share its world-to-local pose: worked out once
  // for a run of them, with the same arithmetic as Transform::SetPosition and SetRotation.
  const Transform* cached = nullptr;
  glm::mat4 worldToParent(1.0f);
  glm::quat parentInverse(1.0f, 0.0f, 0.0f, 0.0f);
  for (size_t i = 0; i < bodies.size(); ++i) {
    PrefetchPoseAhead(bodies, i);
    BulletBody& body = *bodies[i];
    btRigidBody& b = *body.body;
    if (!body.kinematic && b.isActive()) {
      const btTransform& pose = b.getWorldTransform();
      glm::quat rotation = ToGlm(pose.getRotation());
      Transform& t = *body.transform;
      const glm::vec3 position = ToGlm(pose.getOrigin()) - rotation * body.com;
      if (const Transform* parent = t.Parent(); parent == nullptr) {
        t.localPosition = position;
        t.localRotation = rotation;
      } else {
        if (parent != cached) {
          cached = parent;
          worldToParent = parent->WorldToLocal();
          parentInverse = glm::inverse(parent->Rotation());
        }
        t.localPosition = glm::vec3(worldToParent * glm::vec4(position, 1.0f));
        t.localRotation = parentInverse * rotation;
      }
      // A body that is the cached parent or above it has just moved it.
      for (const Transform* above = cached; above != nullptr; above = above->Parent())
        if (above == &t) {
          cached = nullptr;
          break;
        }
      body.parent = t.Parent();
      body.localPosition = t.localPosition;
      body.localRotation = t.localRotation;
    }
    if (body.kinematic || b.isActive()) {
      for (BulletCollider* record : body.triggers) {
        record->object->setWorldTransform(b.getWorldTransform() * record->local.pose);
        world.UpdateAabb(*record->object);
      }
    }
  }
}

}  // namespace bd
