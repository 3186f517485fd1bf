#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/EngineSystem.h"

namespace bd {

class Collider;
class Engine;
class Rigidbody;
struct BulletWorld;

/// The physics of one engine: rigid bodies, colliders, wheels, queries and contact events.
///
/// Each fixed step: fields and transforms changed by game code are taken in (moved
/// transforms teleport dynamic bodies, kinematic bodies and static colliders follow theirs),
/// the forces added since the last step are applied and cleared, the world advances one
/// step, dynamic bodies write their poses back, and then the step's events are delivered:
/// `OnTriggerExit`, then `OnTriggerEnter`, then `OnCollisionEnter`.
///
/// Events go to the components of the collider's object and, when different, of its body's
/// object, on both sides. No callback reaches an inactive or destroyed object; that is checked
/// right before each call, so a body deactivated by one callback gets no further callback in
/// that step. A collider that leaves the world (disabled, deactivated) while overlapping a
/// trigger ends that pair: at the next step the side still in the world gets
/// `OnTriggerExit`; the side that left gets nothing. A destroyed collider's pairs end silently.
///
/// Queries see bodies as of the last step, plus colliders and bodies added since (call
/// `SyncTransforms` to make them see transforms moved since the last step too).
/// Results are deterministic: the same scene built in the same order gives the same run.
/// Main thread only.
class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The engine's physics world, added to the engine's systems on first use.
  static PhysicsWorld& Of(Engine& engine);

  /// Units per second²; default (0, -9.81, 0).
  glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);

  /// The closest collider hit by the ray from `origin` along `direction` (need not be unit
  /// length) within `maxDistance`, on a layer in `layerMask`. Colliders that contain the
  /// origin are not hit. Empty when nothing is hit or `direction` is zero.
  std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance = kInfiniteDistance,
                                    uint32_t layerMask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Ignore);
  /// Every collider (each child of a body separately) touching or inside the sphere, on a
  /// layer in `layerMask`, in the world's stable order. Empty for a negative radius.
  std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
  /// Takes in transforms moved since the last step now, so queries see them.
  void SyncTransforms();

  /// Bodies and colliders currently in the world.
  int BodyCount() const;
  int ColliderCount() const;

  /// Runs one physics step of `step` seconds and delivers its events.
  void FixedStep(float step) override;

  /// Engine only: registration by the components in OnEnable / OnDisable / OnDestroy.
  void AddBodyInternal(Rigidbody& body);
  void RemoveBodyInternal(Rigidbody& body);
  void AddColliderInternal(Collider& collider);
  void RemoveColliderInternal(Collider& collider);
  /// Engine only: the implementation.
  BulletWorld& ImplInternal() { return *impl; }

 private:
  std::unique_ptr<BulletWorld> impl;
};

}  // namespace bd
