#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bd {

class GameObject;

/// Position, rotation and scale of a game object relative to its parent, plus its place in
/// the tree. Axes: X right, Y up, Z forward; a positive turn about Y swings +Z towards +X.
/// Euler angles are degrees, applied about Z, then X, then Y.
class Transform {
  // The links first, then the pose (below): what a world pose read walks sits on one cache
  // line when the transform starts one, as in a game object.
  GameObject& owner;
  Transform* parent = nullptr;
  Transform* firstChild = nullptr;  // children.front() while there are children

 public:
  explicit Transform(GameObject& owner) : owner(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& Owner() const { return owner; }

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  /// Parent transform, or null for a root of the scene.
  Transform* Parent() const { return parent; }
  /// Re-parents; with `keepWorldPose` the world position, rotation and scale are kept.
  /// Null makes the object a root. Cycles and destroyed parents are programming errors
  /// (ignored when asserts are off).
  void SetParent(Transform* newParent, bool keepWorldPose = true);
  int ChildCount() const { return static_cast<int>(children.size()); }
  Transform& GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children; }
  /// The first child, or null: kept beside the transform's own values, so reading it needs
  /// no look into the child list.
  Transform* FirstChild() const { return firstChild; }
  /// Position among the parent's children (or the scene's roots); 0 is first.
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }

  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& world);
  /// World scale, ignoring skew introduced by rotated non-uniform parents.
  glm::vec3 LossyScale() const;

  glm::vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation); }
  void SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = QuatFromEuler(degrees); }
  glm::vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  void Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }
  /// Turns by Euler degrees about the object's own axes.
  void Rotate(const glm::vec3& degrees) { localRotation = localRotation * QuatFromEuler(degrees); }

  /// The rotation that turns by `degrees` about Z, then X, then Y (any range).
  static glm::quat QuatFromEuler(const glm::vec3& degrees);
  /// Degrees in [0, 360) about Z, then X, then Y, with the pitch X within [-90, 90] (as 270..360
  /// and 0..90); at a pitch of ±90 the roll is 0 and the yaw takes it.
  static glm::vec3 EulerFromQuat(const glm::quat& rotation);

  /// Engine only: the list of roots the transform belongs to when it has no parent.
  void SetRootListInternal(std::vector<Transform*>* roots) { rootList = roots; }
  /// Engine only: unlinks the transform from its parent or root list (object destruction).
  void DetachInternal();

 private:
  std::vector<Transform*>& SiblingList();
  /// Updates the parent's `firstChild` after its child list changed (no-op for a root).
  void NoteSiblingsChanged();

  std::vector<Transform*> children;
  std::vector<Transform*>* rootList = nullptr;
};

}  // namespace bd
