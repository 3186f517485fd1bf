#include "engine/physics/WheelCollider.h"

#include <numbers>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Transform.h"

namespace bd {
namespace {

const btWheelInfo* InfoOf(const BulletCollider* record) {
  if (record == nullptr || record->body == nullptr || !record->body->vehicle || record->wheelIndex < 0)
    return nullptr;
  return &record->body->vehicle->getWheelInfo(record->wheelIndex);
}

}  // namespace

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
  const BulletCollider* record = RecordInternal();
  const btWheelInfo* info = InfoOf(record);
  if (info == nullptr) {
    position = GetTransform().TransformPoint(center);
    rotation = GetTransform().Rotation();
    return;
  }
  const btTransform& chassis = record->body->body->getWorldTransform();
  btVector3 mount = chassis(record->connectionCS);
  btVector3 down = chassis.getBasis() * record->directionCS;
  position = ToGlm(mount + down * info->m_raycastInfo.m_suspensionLength);
  glm::quat mounted = ToGlm(chassis.getRotation() * record->rotationCS);
  rotation = mounted * glm::angleAxis(info->m_steering, glm::vec3(0, 1, 0)) *
             glm::angleAxis(info->m_rotation, glm::vec3(1, 0, 0));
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
  rotation = glm::angleAxis(poseInternal.steering, glm::vec3(0, 1, 0)) *
             glm::angleAxis(poseInternal.rotation, glm::vec3(1, 0, 0));
  return true;
}

bool WheelCollider::IsGrounded() const {
  const btWheelInfo* info = InfoOf(RecordInternal());
  return info != nullptr && info->m_raycastInfo.m_isInContact;
}

float WheelCollider::Rpm() const {
  const BulletCollider* record = RecordInternal();
  const btWheelInfo* info = InfoOf(record);
  if (info == nullptr) return 0.0f;
  // The vehicle keeps 99 % of the last step's turn after using it.
  float perStep = info->m_deltaRotation / 0.99f;
  return perStep / record->body->step * 60.0f / (2.0f * std::numbers::pi_v<float>);
}

}  // namespace bd
