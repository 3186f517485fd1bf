#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace bd {

class Collider;
class GameObject;
class Rigidbody;

/// One point where two colliders touch, as seen from the receiving side.
struct ContactPoint {
  glm::vec3 point{0.0f};    ///< World position, midway between the two surfaces.
  glm::vec3 normal{0.0f};   ///< Unit normal pointing from the other collider towards this one.
  float separation = 0.0f;  ///< Distance between the surfaces; negative when they overlap.
};

/// What `OnCollisionEnter` receives: the start of a contact between one collider of the
/// receiving side and one of the other side. Pointers are valid during the callback only.
class Collision {
 public:
  /// The other side's collider; never null.
  Collider* collider = nullptr;
  /// The other side's rigid body; null when it is a static collider.
  Rigidbody* rigidbody = nullptr;
  /// The receiving side's collider that was touched.
  Collider* thisCollider = nullptr;
  /// The other side's velocity minus the receiving side's, world units per second, taken
  /// before the step that made the contact.
  glm::vec3 relativeVelocity{0.0f};
  /// At least one point.
  std::vector<ContactPoint> contacts;

  /// The other side's object: its body's object, or the collider's when it has no body.
  GameObject& GetGameObject() const;
};

}  // namespace bd
