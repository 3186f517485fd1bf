#include "world/SimpleCarController.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/base/PerlinNoise.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "world/CarRighting.h"

namespace bd {

namespace {

constexpr float kRadiansToDegrees = 57.29578f;
constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};

// Degrees between two vectors; 0 when either is (nearly) zero.
float AngleBetween(const glm::vec3& from, const glm::vec3& to) {
  const float lengths = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (lengths < 1e-15f) return 0.0f;
  const float cosine = std::clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f);
  return std::acos(cosine) * kRadiansToDegrees;
}

}  // namespace

void SimpleCarController::Awake() {
  // Once per car object: a car taken from the pool again keeps its place in the noise.
  Engine& engine = GetEngine();
  engine.GetTime().SetTargetFrameRate(60);
  clock = &engine.GetTime();
  perlinFrequency = engine.GetRandom().Range(minMaxPerlinFrequency.x, minMaxPerlinFrequency.y);
  perlinOffset = engine.GetRandom().Range(minMaxPerlinOffset.x, minMaxPerlinOffset.y);
  rig = GetGameObject().GetComponent<Rigidbody>();
  assert(rig && "SimpleCarController: no Rigidbody on the car object");
}

void SimpleCarController::FixedUpdate() {
  // The wheels are asked for before the steering works out its noise, so that with
  // thousands of cars their reads from memory overlap that arithmetic instead of following it.
  for (const AxleInfo& axle : axleInfos) {
    __builtin_prefetch(axle.leftWheel.Get());
    __builtin_prefetch(axle.rightWheel.Get());
  }
  // The world rotation walks the object tree up to the root: it is worked out once for the
  // step, for the steering and the righting.
  const glm::quat rotation = GetTransform().Rotation();
  ManageSteering(rotation);
  for (const AxleInfo& axle : axleInfos) {
    // Each handle is looked at once: its liveness check is a read of its own.
    WheelCollider* left = axle.leftWheel.Get();
    WheelCollider* right = axle.rightWheel.Get();
    assert(left != nullptr && right != nullptr && "SimpleCarController: an axle lacks a wheel");
    if (axle.motor) {
      if (left != nullptr) left->motorTorque = maxMotorTorque;
      if (right != nullptr) right->motorTorque = maxMotorTorque;
    }
    if (left != nullptr) ApplyLocalPositionToVisuals(*left, axle.leftVisual.Get());
    if (right != nullptr) ApplyLocalPositionToVisuals(*right, axle.rightVisual.Get());
  }
  // In the same pass over the car, after the steering as when it had a step of its own.
  CarRighting* keeper = righting.Get();
  if (keeper != nullptr && keeper->IsEnabled() && rig) keeper->Step(*rig, rotation, clock->DeltaTime());
}

void SimpleCarController::Start() {
  // Every component of the car exists by now, whatever order they were added in.
  righting = GetGameObject().GetComponent<CarRighting>();
}

bool SimpleCarController::IsUpright(const glm::quat& rotation) {
  return AngleBetween(kWorldUp, rotation * kWorldUp) < kMaxUprightAngle - kUprightAngleTolerance;
}

float SimpleCarController::SteerValue() const {
  const double t = clock->Now();  // set in Awake, which comes before any FixedUpdate
  const auto x = static_cast<float>(perlinOffset + t * perlinFrequency);
  return maxSteeringAngle * (PerlinNoise::Sample(x, 0.0f) - 0.5f);
}

void SimpleCarController::ManageSteering(const glm::quat& rotation) {
  // A tipped car keeps its wheels where they were and gets no steering help.
  if (!IsUpright(rotation) || !rig) return;
  const float steer = SteerValue();
  if (useVelocityBasedSteering)
    SteerByVelocity(steer);
  else
    SteerBasic(steer, rotation);
}

void SimpleCarController::SteerByVelocity(float steer) {
  // The steer value is taken as a sideways speed directly; no wheel turns.
  glm::vec3 velocity = rig->Velocity();
  velocity.x = steer;
  rig->SetVelocity(velocity);
}

void SimpleCarController::SteerBasic(float steer, const glm::quat& rotation) {
  rig->AddForce((rotation * glm::vec3(1, 0, 0)) * (steer * steerHelpForce));
  rig->AddTorque(steer * ((rotation * kWorldUp) * steerHelpForce));
  for (const AxleInfo& axle : axleInfos) {
    if (!axle.steering) continue;
    if (axle.leftWheel) axle.leftWheel->steerAngle = steer;
    if (axle.rightWheel) axle.rightWheel->steerAngle = steer;
  }
}

void SimpleCarController::ApplyLocalPositionToVisuals(const WheelCollider& collider, GameObject* shown) {
  // A wheel on the car's own object has no child of its own: only a named visual follows it.
  Transform* target = shown != nullptr                                ? &shown->GetTransform()
                      : &collider.GetGameObject() == &GetGameObject() ? nullptr
                                                                      : collider.GetTransform().FirstChild();
  if (target == nullptr) return;
  Transform& visual = *target;
  glm::vec3 position;
  glm::quat rotation;
  // The visual hangs under the wheel's object, so the pose in that object's frame puts it in
  // the same world place without walking the object tree up to the root and back.
  if (collider.GetLocalPose(position, rotation)) {
    visual.localPosition = position;
    visual.localRotation = rotation;
    return;
  }
  collider.GetWorldPose(position, rotation);
  visual.SetPosition(position);
  visual.SetRotation(rotation);
}

void SimpleCarController::OnCollisionEnter(Collision& collision) {
  if (collision.collider == nullptr) return;
  Rigidbody* other = collision.collider->GetGameObject().GetComponentInParent<Rigidbody>();
  if (other == nullptr || other == rig.Get()) return;
  // Only what is ahead: cars drive towards world -Z.
  if (!(other->GetTransform().Position().z < GetTransform().Position().z)) return;
  other->SetVelocity(other->Velocity() + glm::vec3(0.0f, bumpForce, -bumpForce));
}

}  // namespace bd
