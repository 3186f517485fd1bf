// Bullet's step with its per-body walks folded together. Each body gets exactly the arithmetic
// Bullet's own passes give it, in the same order for that body; only the walks over the
// bodies are fewer, since every one of them reads thousands of bodies from memory again.

#include <vector>

#include "engine/physics/BulletWorld.h"

namespace bd {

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
    btDiscreteDynamicsWorld::integrateTransforms(step);
    return;
  }
  btTransform predicted;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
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
}

void BulletDynamicsWorld::updateActivationState(btScalar step) {
  if (continuous || m_applySpeculativeContactRestitution)
    btDiscreteDynamicsWorld::updateActivationState(step);
}

void BulletDynamicsWorld::synchronizeMotionStates() {}

void BulletDynamicsWorld::clearForces() {}

}  // namespace bd
