#include "engine/physics/WheelCollider.h"

#include <numbers>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Transform.h"

namespace bd {
namespace {

// The wheel's record when it is on a simulated body, else null.
const BulletCollider* MountedRecord(const WheelCollider& wheel) {
  const BulletCollider* record = wheel.RecordInternal();
  if (record == nullptr || record->body == nullptr || record->wheelIndex < 0 || !wheel.poseInternal.onBody)
    return nullptr;
  return record;
}

}  // namespace

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
  const BulletCollider* record = MountedRecord(*this);
  if (record == nullptr) {
    position = GetTransform().TransformPoint(center);
    rotation = GetTransform().Rotation();
    return;
  }
  const btTransform& chassis = record->body->body->getWorldTransform();
  btVector3 mount = chassis(record->connectionCS);
  btVector3 down = chassis.getBasis() * record->directionCS;
  position = ToGlm(mount + down * poseInternal.suspensionLength);
  glm::quat mounted = ToGlm(chassis.getRotation() * record->rotationCS);
  rotation = mounted * glm::angleAxis(poseInternal.steering, glm::vec3(0, 1, 0)) *
             glm::angleAxis(poseInternal.rotation, glm::vec3(1, 0, 0));
}

bool WheelCollider::GetLocalPose(glm::vec3& position, glm::quat& rotation) const {
  if (RecordInternal() == nullptr || !poseInternal.onBody) {
    // Off a simulated body the pose is the mount point, unturned, at any scale.
    position = center;
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return true;
  }
  if (!poseInternal.unscaledMount || GetTransform().localScale != glm::vec3(1.0f)) return false;
  // Unscaled, the object's -Y is the suspension's direction and its frame turns with the body.
  position = center - glm::vec3(0.0f, poseInternal.suspensionLength, 0.0f);
  rotation = glm::angleAxis(poseInternal.rotation, glm::vec3(1, 0, 0));
  // Most wheels never steer: the turn is left out rather than multiplied in as the identity.
  if (poseInternal.steering != 0.0f)
    rotation = glm::angleAxis(poseInternal.steering, glm::vec3(0, 1, 0)) * rotation;
  return true;
}

bool WheelCollider::IsGrounded() const { return MountedRecord(*this) != nullptr && poseInternal.grounded; }

float WheelCollider::Rpm() const {
  const BulletCollider* record = MountedRecord(*this);
  if (record == nullptr) return 0.0f;
  // The wheel pass keeps 99 % of the last step's turn after using it.
  float perStep = poseInternal.deltaRotation / 0.99f;
  return perStep / record->body->step * 60.0f / (2.0f * std::numbers::pi_v<float>);
}

}  // namespace bd
