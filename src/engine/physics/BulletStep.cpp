// Bullet's step with its per-body walks folded together. Each body gets exactly the arithmetic
// Bullet's own passes give it, in the same order for that body; only the walks over the
// bodies are fewer, since every one of them reads thousands of bodies from memory again.

#include <vector>

#include "engine/physics/BulletPrefetch.h"
#include "engine/physics/BulletWorld.h"

namespace bd {

namespace {

// Marks a body bound for the solver in this group; the solver resets every id it is handed.
constexpr int kBoundMark = -2;
// Marks a free body whose forces wait for the walk after the solver, which resets it.
constexpr int kForcesDue = -3;

void MarkBound(const btCollisionObject& object) {
  if (!object.isStaticOrKinematicObject()) const_cast<btCollisionObject&>(object).setCompanionId(kBoundMark);
}

// What the solver does to a body that no row touches: its initSolverBody, convertBodies and
// writeBackBodies with nothing solved in between, operation for operation.
void IntegrateForces(btRigidBody& body, const btContactSolverInfo& info) {
  const btScalar step = info.m_timeStep;
  const btVector3 forceImpulse = body.getTotalForce() * body.getInvMass() * step;
  btVector3 torqueImpulse = body.getTotalTorque() * body.getInvInertiaTensorWorld() * step;
  if (body.getInvMass() != 0.0f) {
    const int flags = body.getFlags();
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT)
      torqueImpulse -= body.computeGyroscopicForceExplicit(info.m_maxGyroscopicForce) *
                       body.getInvInertiaTensorWorld() * step;
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)
      torqueImpulse += body.computeGyroscopicImpulseImplicit_World(step);
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
      torqueImpulse += body.computeGyroscopicImpulseImplicit_Body(step);
  }
  // The solver adds its (here zero) change of velocity before the impulses: kept, for the
  // sign of a zero.
  const btVector3 none(0.0f, 0.0f, 0.0f);
  body.setLinearVelocity((body.getLinearVelocity() + none) + forceImpulse);
  body.setAngularVelocity((body.getAngularVelocity() + none) + torqueImpulse);
}

}  // namespace

btScalar BulletSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                  btDispatcher* dispatcher) {
  touching.resize(0);
  for (int i = 0; i < numManifolds; ++i) {
    btPersistentManifold* manifold = manifolds[i];
    if (manifold->getNumContacts() == 0) continue;
    touching.push_back(manifold);
    MarkBound(*manifold->getBody0());
    MarkBound(*manifold->getBody1());
  }
  for (int i = 0; i < numConstraints; ++i) {
    MarkBound(constraints[i]->getRigidBodyA());
    MarkBound(constraints[i]->getRigidBodyB());
  }
  bound.resize(0);
  for (int i = 0; i < numBodies; ++i) {
    btCollisionObject* object = bodies[i];
    btRigidBody* body = btRigidBody::upcast(object);
    if (body == nullptr || object->getCompanionId() == kBoundMark || object->isStaticOrKinematicObject())
      bound.push_back(object);
    else if (deferFree)
      object->setCompanionId(kForcesDue);
    else
      IntegrateForces(*body, info);
  }
  if (bound.size() == 0 && touching.size() == 0 && numConstraints == 0) return 0.0f;
  // Bound bodies keep their order, the rows that of their manifolds and joints.
  return btSequentialImpulseConstraintSolver::solveGroup(
      bound.size() > 0 ? &bound[0] : nullptr, bound.size(), touching.size() > 0 ? &touching[0] : nullptr,
      touching.size(), constraints, numConstraints, info, debugDrawer, dispatcher);
}

void BulletDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  if (body->isKinematicObject()) kinematicBodies.push_back(body);
}

void BulletDynamicsWorld::removeRigidBody(btRigidBody* body) {
  std::erase(kinematicBodies, body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

void BulletDynamicsWorld::saveKinematicState(btScalar step) {
  // Their speed from the pose they were moved to, for the contacts they push with.
  for (btRigidBody* body : kinematicBodies)
    if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(step);
}

void BulletDynamicsWorld::applyGravity() {}

void BulletDynamicsWorld::predictUnconstraintMotion(btScalar step) {
  continuous = false;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    // The last step's forces go (Bullet clears them at its end; nothing reads them between).
    body.clearForces();
    body.setHitFraction(1.0f);
    if (body.getCcdSquareMotionThreshold() != 0.0f) continuous = true;
    if (!body.isStaticOrKinematicObject()) {
      if (body.isActive()) body.applyGravity();
      body.applyDamping(step);
    }
  }
  if (ownSolver != nullptr) ownSolver->deferFree = !continuous && !m_applySpeculativeContactRestitution;
}

void BulletDynamicsWorld::createPredictiveContacts(btScalar step) {
  if (continuous) {
    btDiscreteDynamicsWorld::createPredictiveContacts(step);
    return;
  }
  releasePredictiveContacts();
}

void BulletDynamicsWorld::integrateTransforms(btScalar step) {
  if (continuous || m_applySpeculativeContactRestitution) {
    boxesSetInStep = false;
    btDiscreteDynamicsWorld::integrateTransforms(step);
    return;
  }
  // Nothing runs between this walk and the broadphase boxes' pass after the step unless an
  // action or a tick callback does: then the boxes wait for that pass, else each object's box
  // is set here, right after its pose, in the pass's own order (so the same pairs come out).
  boxesSetInStep = m_actions.size() == 0 && m_internalTickCallback == nullptr;
  if (!boxesSetInStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) IntegrateBody(*m_nonStaticRigidBodies[i], step);
    return;
  }
  // A body's every line is read here; with thousands of bodies, asked for a few ahead.
  constexpr int kBodiesAhead = 4;
  const int count = m_collisionObjects.size();
  for (int i = 0; i < count; ++i) {
    if (i + kBodiesAhead < count) PrefetchBlock(m_collisionObjects[i + kBodiesAhead], sizeof(btRigidBody));
    PrefetchForBoxes(i);
    btCollisionObject& object = *m_collisionObjects[i];
    // The bodies Bullet keeps in its list of non-static ones.
    if (btRigidBody* body = btRigidBody::upcast(&object); body != nullptr && !body->isStaticObject())
      IntegrateBody(*body, step);
    RefreshAabb(object);
  }
}

void BulletDynamicsWorld::IntegrateBody(btRigidBody& body, btScalar step) {
  btTransform predicted;
  // The solver's part for a body that touched nothing, left to this walk.
  if (body.getCompanionId() == kForcesDue) {
    IntegrateForces(body, getSolverInfo());
    body.setCompanionId(-1);
  }
  body.setHitFraction(1.0f);
  if (body.isActive() && !body.isStaticOrKinematicObject()) {
    body.predictIntegratedTransform(step, predicted);
    body.proceedToTransform(predicted);
  }
  // Bullet's `updateActivationState` for this body.
  body.updateDeactivation(step);
  if (body.wantsSleeping()) {
    if (body.isStaticOrKinematicObject()) {
      body.setActivationState(ISLAND_SLEEPING);
    } else {
      if (body.getActivationState() == ACTIVE_TAG) body.setActivationState(WANTS_DEACTIVATION);
      if (body.getActivationState() == ISLAND_SLEEPING) {
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
      }
    }
  } else if (body.getActivationState() != DISABLE_DEACTIVATION) {
    body.setActivationState(ACTIVE_TAG);
  }
}

void BulletDynamicsWorld::updateActivationState(btScalar step) {
  if (continuous || m_applySpeculativeContactRestitution)
    btDiscreteDynamicsWorld::updateActivationState(step);
}

void BulletDynamicsWorld::synchronizeMotionStates() {}

void BulletDynamicsWorld::clearForces() {}

}  // namespace bd
