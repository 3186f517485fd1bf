#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class Time;

class CarRighting;
class Collision;
class GameObject;
class Rigidbody;
class WheelCollider;

/// One axle of a car: its two wheels and whether they drive and steer.
struct AxleInfo {
  /// Left wheel of the axle.
  Ref<WheelCollider> leftWheel;
  /// Right wheel of the axle.
  Ref<WheelCollider> rightWheel;
  /// Both wheels get the motor torque.
  bool motor = false;
  /// Both wheels get the steer angle (basic steering only).
  bool steering = false;
  /// The objects that show the left and right wheels, children of the wheel's object; null:
  /// the first child of the wheel's object, unless that object is the car's own.
  Ref<GameObject> leftVisual;
  Ref<GameObject> rightVisual;
};

/// Drives a wheeled car: its motor axles turn at a constant torque every physics step, and
/// while the car stands upright (tilted less than 10 degrees) its steering wanders from side
/// to side along Perlin noise, with a frequency and phase drawn for each car object once.
/// A body that the car runs into ahead of it (at a smaller Z: cars face world -Z) is
/// knocked up and forward. Each wheel's visual (its axle's, else the first child of a wheel
/// on an object of its own), when it has one, follows the wheel. Then, in the same pass, it runs
/// the car's `CarRighting`, when it has one.
class SimpleCarController : public Component {
 public:
  /// Tilts at or above this many degrees stop the steering.
  static constexpr float kMaxUprightAngle = 10.0f;
  /// Degrees below `kMaxUprightAngle` that still count as that tilt: a rotation built as 10
  /// degrees comes out about 5e-7 degrees short in single precision, and the angle's own
  /// arithmetic adds up to about 2e-5.
  static constexpr float kUprightAngleTolerance = 1e-4f;

  /// The car's axles, in order.
  std::vector<AxleInfo> axleInfos;
  /// Newton metres given to every driven wheel each physics step.
  float maxMotorTorque = 0.0f;
  /// Amplitude factor of the steer value: it wanders within about ±maxSteeringAngle / 2.
  float maxSteeringAngle = 0.0f;
  /// True: the steer value is written as the world X velocity. False: sideways force,
  /// turning torque and wheel steer angles.
  bool useVelocityBasedSteering = false;
  /// (min, max) of `perlinFrequency`, both ends included.
  glm::vec2 minMaxPerlinFrequency{0.0f};
  /// (min, max) of `perlinOffset`, both ends included.
  glm::vec2 minMaxPerlinOffset{0.0f};
  /// Noise units this car moves through per second; drawn at creation.
  float perlinFrequency = 0.0f;
  /// This car's phase in the noise; drawn at creation.
  float perlinOffset = 0.0f;
  /// Factor of the sideways force and the turning torque of basic steering.
  float steerHelpForce = 0.0f;
  /// The car's own body, found at creation.
  Ref<Rigidbody> rig;
  /// The car's righting, found at its start: run in this pass, after the steering.
  Ref<CarRighting> righting;
  /// Units per second added upward and forward to a body this car runs into.
  float bumpForce = 0.0f;

  /// Moves `visual` (else the first child of `collider`'s object, when that object is not
  /// the car's own) to the wheel's world pose; `visual` is a child of the wheel's object.
  void ApplyLocalPositionToVisuals(const WheelCollider& collider, GameObject* visual = nullptr);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(Collision& collision) override;

 private:
  /// True when the car's world rotation `rotation` tilts it less than `kMaxUprightAngle`.
  static bool IsUpright(const glm::quat& rotation);
  float SteerValue() const;
  void ManageSteering(const glm::quat& rotation);
  void SteerByVelocity(float steer);
  /// Sideways force, turning torque and wheel steer angles; `rotation` is the car's world rotation.
  void SteerBasic(float steer, const glm::quat& rotation);

  // The engine's clock, kept from Awake: reaching it through the object and its scene every
  // step would read one more cache line per car.
  const Time* clock = nullptr;
};

}  // namespace bd
