#include "engine/scene/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"

namespace bd {
namespace {

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

std::vector<Transform*>& Transform::SiblingList() {
  if (parent != nullptr) return parent->children;
  assert(rootList != nullptr && "Transform: root without a scene");
  return *rootList;
}

void Transform::NoteSiblingsChanged() {
  if (parent != nullptr) parent->firstChild = parent->children.empty() ? nullptr : parent->children.front();
}

void Transform::DetachInternal() {
  std::vector<Transform*>& list = SiblingList();
  // From the back: a new child was pushed onto the roots just before it gets its parent,
  // and that must not scan every root of a scene of thousands.
  if (auto found = std::find(list.rbegin(), list.rend(), this); found != list.rend())
    list.erase(std::next(found).base());
  NoteSiblingsChanged();
  parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent) return;
  for (Transform* t = newParent; t != nullptr; t = t->parent) {
    assert(t != this && "Transform: SetParent would make a cycle");
    if (t == this) return;
  }
  // A destroyed parent is freed at the end of the frame; a child under it would dangle.
  assert((newParent == nullptr || !newParent->owner.IsDestroyed() || owner.IsDestroyed()) &&
         "Transform: parenting to a destroyed object");
  if (newParent != nullptr && newParent->owner.IsDestroyed() && !owner.IsDestroyed()) return;
  glm::vec3 worldPosition = Position();
  glm::quat worldRotation = Rotation();
  glm::vec3 worldScale = LossyScale();
  DetachInternal();
  parent = newParent;
  SiblingList().push_back(this);
  NoteSiblingsChanged();
  if (keepWorldPose) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    glm::vec3 parentScale = parent != nullptr ? parent->LossyScale() : glm::vec3(1.0f);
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

void Transform::SetSiblingIndex(int index) {
  std::vector<Transform*>& list = SiblingList();
  std::erase(list, this);
  size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
  NoteSiblingsChanged();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size())); }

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

glm::vec3 Transform::LossyScale() const {
  return parent != nullptr ? parent->LossyScale() * localScale : localScale;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

glm::quat Transform::QuatFromEuler(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::EulerFromQuat(const glm::quat& rotation) {
  // R = Ry * Rx * Rz. The roll comes first, from row 1 (cos x sin z, cos x cos z); pitch and
  // yaw then come from R * Rz^T = Ry * Rx, so the three always rebuild R, even near the lock
  // where the roll alone is poorly defined. At the lock the roll is folded into the yaw.
  glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  // glm is column-major: r(row, col) = m[col][row].
  auto r = [&](int row, int col) { return m[col][row]; };
  float z = 0.0f;
  if (std::hypot(r(1, 0), r(1, 1)) > 1e-6f) z = std::atan2(r(1, 0), r(1, 1));
  float sz = std::sin(z);
  float cz = std::cos(z);
  float x = std::atan2(-r(1, 2), sz * r(1, 0) + cz * r(1, 1));
  float y = std::atan2(sz * r(2, 1) - cz * r(2, 0), cz * r(0, 0) - sz * r(0, 1));
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  return {Wrap360(deg.x), Wrap360(deg.y), Wrap360(deg.z)};
}

}  // namespace bd
