#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace bd {

class PhysicsWorld;
struct BulletBody;

/// A simulated body. Its shape is made of the colliders on its object and below it (down to
/// the next body). A dynamic body moves under gravity, forces and contacts and writes its
/// pose to its transform after each physics step; a kinematic body follows its transform
/// and pushes dynamic bodies without being pushed. Game code that moves a dynamic body's own
/// transform (position, rotation or parent) teleports it, velocity kept, at the next step;
/// moving only a parent does not. The centre of mass is the volume-weighted centre of its
/// solid colliders.
///
/// Fields are read at every physics step, so a change (for instance `isKinematic`) takes
/// effect at the next step. A disabled body, or one whose object is inactive or destroyed,
/// is out of the world; its colliders then act as static ones while they stay active.
class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  /// Kilograms; values at or below 0 count as 1e-6.
  float mass = 1.0f;
  /// Linear damping per second, at least 0: each step scales the velocity by max(0, 1 - drag·dt).
  float drag = 0.0f;
  /// Angular damping per second, at least 0, applied like `drag`.
  float angularDrag = 0.05f;
  /// Falls under the world's gravity.
  bool useGravity = true;
  /// Follows its transform instead of being simulated; switchable at any time.
  bool isKinematic = false;
  /// May fall asleep when it comes to rest (a body with wheels never does).
  bool sleepingAllowed = true;

  /// World velocity of the centre of mass, units per second.
  glm::vec3 Velocity() const;
  /// Sets the world velocity now and wakes the body.
  void SetVelocity(const glm::vec3& velocity);
  /// World angular velocity, radians per second.
  glm::vec3 AngularVelocity() const;
  /// Sets the world angular velocity now and wakes the body.
  void SetAngularVelocity(const glm::vec3& velocity);

  /// Adds a world-space force through the centre of mass for the next step; wakes the body.
  /// Ignored by kinematic bodies and bodies out of the world.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  /// Adds a world-space torque for the next step; wakes the body. Ignored like `AddForce`.
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  /// World position of the body's object as last simulated (its transform's when out of the world).
  glm::vec3 Position() const;
  /// World rotation of the body's object as last simulated.
  glm::quat Rotation() const;
  /// World position of the centre of mass.
  glm::vec3 WorldCenterOfMass() const;

  /// True while the body rests asleep (false when out of the world, or with added forces
  /// waiting for the next step, which wakes it).
  bool IsSleeping() const;
  /// Puts the body to sleep now: velocities become zero until something wakes it.
  void Sleep();
  /// Wakes a sleeping body.
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Engine only: sums added since the last step, in the units of each mode.
  struct PendingInternal {
    glm::vec3 force{0.0f}, acceleration{0.0f}, impulse{0.0f}, velocityChange{0.0f};
    glm::vec3 torque{0.0f}, angularAcceleration{0.0f}, angularImpulse{0.0f}, angularVelocityChange{0.0f};
    bool any = false;
  };
  PendingInternal& PendingForcesInternal() { return pending; }
  /// Engine only: the world's record of this body; null while out of the world.
  BulletBody* RecordInternal() const { return record; }
  void SetRecordInternal(BulletBody* value) { record = value; }
  /// Engine only: velocities kept while out of the world, given to it on entry.
  glm::vec3 storedVelocityInternal{0.0f};
  glm::vec3 storedAngularVelocityInternal{0.0f};

 private:
  PhysicsWorld* world = nullptr;  // set while registered
  BulletBody* record = nullptr;
  PendingInternal pending;
};

}  // namespace bd
