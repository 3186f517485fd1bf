/*
 * Carries state between game transforms and Bullet bodies around a physics step. Before the step,
 * shapes, settings, poses and queued forces go in; afterwards, the poses of moving bodies come
 * back out, and their wheels and triggers follow. Both directions remember the last local pose
 * they exchanged, which is how a move by game code is told apart from one by the simulation.
 * Bounding boxes are computed here too, so that they also cover a vehicle's wheels.
 */
#include <LinearMath/btAabbUtil2.h>

#include "platform/BulletWorld.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace bd {

void BulletDynamicsWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* object = m_collisionObjects[i];
    // Sleeping objects keep their old box unless a full update is forced, so code that moves one
    // must call `UpdateAabb` itself.
    if (m_forceUpdateAllAabbs || object->isActive()) UpdateAabb(*object);
  }
}

void BulletDynamicsWorld::UpdateAabb(btCollisionObject& object) {
  btVector3 aabbMin, aabbMax;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), aabbMin, aabbMax);
  if (object.getUserIndex() == kBodyObject) {
    const auto& body = *static_cast<const BulletBody*>(object.getUserPointer());
    // The wheels have their own bounds beside the collision shape. Without widening the box, a
    // trigger touched only by a wheel would not find this body in the broad phase.
    if (body.vehicle) {
      btVector3 wheelMin, wheelMax;
      btTransformAabb(body.wheelAabbMin, body.wheelAabbMax, 0.0f, object.getWorldTransform(), wheelMin,
                      wheelMax);
      // With no solids the shape's own box is left out and the wheels alone set the bounds.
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
  m_broadphasePairCache->setAabb(object.getBroadphaseHandle(), aabbMin - threshold, aabbMax + threshold,
                                 m_dispatcher1);
}

void BulletWorld::SyncIn(float step, bool applyForces) {
  // Static colliders follow their transforms.
  for (auto& record : colliders)
    if (record->body == nullptr && !record->isWheel && record->objectInWorld) PlaceStatic(*record);

  for (size_t i = 0; i < bodies.size(); ++i) {
    BulletBody& body = *bodies[i];
    Rigidbody& rb = *body.rigidbody;
    const Transform& t = rb.GetTransform();
    // A changed shape (a collider's fields, its place under the body, the body's scale) rebuilds.
    bool reshape = t.localScale != body.localScale;
    for (size_t c = 0; c < body.attached.size() && !reshape; ++c) {
      const BulletCollider& record = *body.attached[c];
      reshape = record.collider->isTrigger != record.lastTrigger ||
                !SameShape(record.collider->ShapeInternal(), record.lastShape) || ChainChanged(record);
    }
    // Must come before `b` is taken below, so that the reference is to the body as it stands after
    // a rebuild.
    if (reshape) Rebuild(body);
    ApplySettings(body, false);
    btRigidBody& b = *body.body;
    if (body.kinematic) {
      // Followed every step, so Bullet derives the velocity it pushes with.
      btTransform pose = BodyTransformFromObject(body);
      b.setWorldTransform(pose);
      body.parent = t.Parent();
      body.localPosition = t.localPosition;
      body.localRotation = t.localRotation;
    } else if (t.Parent() != body.parent || t.localPosition != body.localPosition ||
               t.localRotation != body.localRotation) {
      // Moved by game code: teleport, keeping the velocity.
      btTransform pose = BodyTransformFromObject(body);
      b.setWorldTransform(pose);
      // Set along with the pose so that Bullet does not interpolate across the jump.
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
        // Force and acceleration act over the step, impulse and velocity change at once. With mass
        // 2, step 0.02, force 10, acceleration 5, impulse 4 and velocity change 1: (5 + 5) * 0.02
        // + 2 + 1 = 3.2.
        glm::vec3 dv = (pending.force * invMass + pending.acceleration) * step + pending.impulse * invMass +
                       pending.velocityChange;
        btVector3 angularImpulse = ToBt(pending.torque * step + pending.angularImpulse);
        btVector3 dw = b.getInvInertiaTensorWorld() * angularImpulse +
                       ToBt(pending.angularAcceleration * step + pending.angularVelocityChange);
        b.setLinearVelocity(b.getLinearVelocity() + ToBt(dv));
        b.setAngularVelocity(b.getAngularVelocity() + dw);
        b.activate(true);
      }
      // Cleared for kinematic bodies too, so forces do not pile up and fire once the body turns
      // dynamic. When `applyForces` is false they stay queued.
      pending = {};
    }
    if (applyForces && body.vehicle && !body.kinematic) DriveWheels(body, step);
    // The exact complement of the condition above: a vehicle is either driven or merely has its
    // wheels placed, not both.
    if (body.vehicle && (body.kinematic || !applyForces)) PlaceWheels(body);
    // Read after the forces are in; collision callbacks derive their relative velocity from it.
    body.velocityBefore = ToGlm(b.getLinearVelocity());
  }
}

void BulletWorld::SyncOut() {
  for (auto& owned : bodies) {
    BulletBody& body = *owned;
    btRigidBody& b = *body.body;
    if (!body.kinematic && b.isActive()) {
      const btTransform& pose = b.getWorldTransform();
      glm::quat rotation = ToGlm(pose.getRotation());
      Transform& t = body.rigidbody->GetTransform();
      // Bullet's origin is the centre of mass, so the rotated offset is taken off: unrotated, an
      // origin at y = 2 with `com` at y = 0.5 puts the object at 1.5.
      t.SetPosition(ToGlm(pose.getOrigin()) - rotation * body.com);
      t.SetRotation(rotation);
      // Remembered so that the next `SyncIn` does not mistake this move for a teleport.
      body.parent = t.Parent();
      body.localPosition = t.localPosition;
      body.localRotation = t.localRotation;
    }
    if (body.kinematic || b.isActive()) {
      PlaceWheels(body);
      for (BulletCollider* record : body.triggers) {
        // Triggers are separate collision objects, so they are carried along by hand and their
        // boxes refreshed for later overlap queries.
        record->object->setWorldTransform(b.getWorldTransform() * record->local.pose);
        world.UpdateAabb(*record->object);
      }
    }
  }
}

}  // namespace bd
