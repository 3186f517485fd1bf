/*
 * Keeps a tree of local poses and derives world values by recursing through the parents. Nothing
 * is cached, so a change to an ancestor shows at once, at a cost that grows with depth. Each
 * transform sits in one sibling list, its parent's `children` or the scene's root list, and that
 * list's order is the sibling index.
 */
#include "platform/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace bd {
namespace {

// Maps any finite angle into [0, 360): -30 becomes 330.
float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360.
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

std::vector<Transform*>& Transform::SiblingList() {
  if (parent != nullptr) return parent->children;
  assert(rootList != nullptr && "Transform: root without a scene");
  return *rootList;
}

// Leaves the transform in no list; `SetParent` adds it to the next one.
void Transform::DetachInternal() {
  std::vector<Transform*>& list = SiblingList();
  std::erase(list, this);
  parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent) return;
  // A cycle would make the recursive world getters run without end.
  for (Transform* t = newParent; t != nullptr; t = t->parent)
    assert(t != this && "Transform: SetParent would make a cycle");
  // Read before detaching, since these depend on the old parent.
  glm::vec3 worldPosition = Position();
  glm::quat worldRotation = Rotation();
  glm::vec3 worldScale = LossyScale();
  DetachInternal();
  parent = newParent;
  SiblingList().push_back(this);
  if (keepWorldPose) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    glm::vec3 parentScale = parent != nullptr ? parent->LossyScale() : glm::vec3(1.0f);
    // World scale 2 under a parent of scale 4 gives local 0.5. The parent's scale must be nonzero
    // on every axis.
    localScale = worldScale / parentScale;
  }
}

Transform& Transform::GetChild(int index) const {
  assert(index >= 0 && index < ChildCount() && "Transform: child index out of range");
  return *children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>& list = const_cast<Transform*>(this)->SiblingList();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The index counts after removal: moving A to 1 in A, B, C gives B, A, C. Values out of range
// clamp to the ends.
void Transform::SetSiblingIndex(int index) {
  std::vector<Transform*>& list = SiblingList();
  std::erase(list, this);
  size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// The size still counts this transform, so it is one too high and clamps to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size())); }

// Scale applies first, then rotation, then translation.
glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorld() const {
  return parent != nullptr ? parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::Position() const {
  return parent != nullptr ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
  localPosition = parent != nullptr ? parent->InverseTransformPoint(world) : world;
}

glm::quat Transform::Rotation() const {
  return parent != nullptr ? parent->Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
  localRotation = parent != nullptr ? glm::inverse(parent->Rotation()) * world : world;
}

// A per-axis product that ignores rotation, so it is only approximate for a rotated child under
// uneven scale.
glm::vec3 Transform::LossyScale() const {
  return parent != nullptr ? parent->LossyScale() * localScale : localScale;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

// Turns about Z first, then X, then Y, in fixed axes; `EulerFromQuat` relies on this order.
glm::quat Transform::QuatFromEuler(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::EulerFromQuat(const glm::quat& rotation) {
  // Rotation matrix R = Ry * Rx * Rz; read the angles back from its entries.
  glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  // glm is column-major: m[col][row].
  float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
  // The clamp matters: rounding slightly past 1 would make `asin` return NaN.
  float x = std::asin(sinX);
  float y = 0.0f;
  float z = 0.0f;
  // Beyond about 89.2 degrees of pitch, yaw and roll turn about nearly the same axis; z then stays
  // 0.
  if (std::abs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  return {Wrap360(deg.x), Wrap360(deg.y), Wrap360(deg.z)};
}

}  // namespace bd
