/*
 * Registers a rigid body with its physics world and gives game code the calls that read and drive
 * it. Getters read the Bullet body while the record has one and otherwise fall back to the stored
 * velocities or the transform. Velocity setters reach the Bullet body at once, while forces and
 * torques gather in pending until a step takes them in.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {
namespace {

// Keeps one sum per mode because their units differ and can't be added together. Two Force calls
// of 10 and an Impulse of 3 leave 20 in linear and 3 in impulse.
void Add(glm::vec3& linear, glm::vec3& acceleration, glm::vec3& impulse, glm::vec3& velocityChange,
         const glm::vec3& value, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      linear += value;
      break;
    case ForceMode::Acceleration:
      acceleration += value;
      break;
    case ForceMode::Impulse:
      impulse += value;
      break;
    case ForceMode::VelocityChange:
      velocityChange += value;
      break;
  }
}

}  // namespace

Rigidbody::~Rigidbody() {
  if (world != nullptr) world->RemoveBodyInternal(*this);
}

void Rigidbody::OnEnable() {
  world = &PhysicsWorld::Of(GetEngine());
  world->AddBodyInternal(*this);
}

void Rigidbody::OnDisable() {
  if (world != nullptr) world->RemoveBodyInternal(*this);
}

void Rigidbody::OnDestroy() {
  if (world != nullptr) world->RemoveBodyInternal(*this);
  world = nullptr;
}

glm::vec3 Rigidbody::Velocity() const {
  return record != nullptr && record->body ? ToGlm(record->body->getLinearVelocity())
                                           : storedVelocityInternal;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  // Stored even while simulated, so Velocity has a value to return whenever there is no Bullet
  // body.
  storedVelocityInternal = velocity;
  if (record != nullptr && record->body) {
    record->body->setLinearVelocity(ToBt(velocity));
    // Bullet doesn't move a sleeping body, so without this the new velocity would wait for
    // something else to wake it.
    record->body->activate(true);
  }
}

glm::vec3 Rigidbody::AngularVelocity() const {
  return record != nullptr && record->body ? ToGlm(record->body->getAngularVelocity())
                                           : storedAngularVelocityInternal;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
  storedAngularVelocityInternal = velocity;
  if (record != nullptr && record->body) {
    record->body->setAngularVelocity(ToBt(velocity));
    record->body->activate(true);
  }
}

// Added forces wake the body where the step takes them in (BulletWorld::SyncIn), which reads
// the Bullet body anyway; until then a body with forces waiting counts as awake. So the game's
// passes that push thousands of cars (the belts, the steering) never read the Bullet bodies.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  // Tests the public field, not the record's flag, so a switch to kinematic counts before the next
  // step.
  if (record == nullptr || isKinematic) return;
  Add(pending.force, pending.acceleration, pending.impulse, pending.velocityChange, force, mode);
  pending.any = true;
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (record == nullptr || isKinematic) return;
  Add(pending.torque, pending.angularAcceleration, pending.angularImpulse, pending.angularVelocityChange,
      torque, mode);
  pending.any = true;
}

glm::vec3 Rigidbody::Position() const {
  if (record == nullptr || !record->body) return GetTransform().Position();
  const btTransform& pose = record->body->getWorldTransform();
  // Bullet's origin is the centre of mass, so the rotated offset is taken off to get the object's
  // position. With com (0, 1, 0), a quarter turn about z and origin (5, 5, 0), the offset becomes
  // (-1, 0, 0) and the result is (6, 5, 0).
  return ToGlm(pose.getOrigin()) - ToGlm(pose.getRotation()) * record->com;
}

glm::quat Rigidbody::Rotation() const {
  if (record == nullptr || !record->body) return GetTransform().Rotation();
  return ToGlm(record->body->getWorldTransform().getRotation());
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
  if (record == nullptr || !record->body) return GetTransform().Position();
  return ToGlm(record->body->getWorldTransform().getOrigin());
}

bool Rigidbody::IsSleeping() const {
  return record != nullptr && record->body && !pending.any &&
         record->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (record == nullptr || !record->body || record->kinematic) return;
  btRigidBody& b = *record->body;
  // Bullet ignores a state change from DISABLE_DEACTIVATION; going on would stop the body yet
  // leave it awake.
  if (b.getActivationState() == DISABLE_DEACTIVATION) return;
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (record != nullptr && record->body) record->body->activate(true);
}

}  // namespace bd
