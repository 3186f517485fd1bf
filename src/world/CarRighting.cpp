#include "world/CarRighting.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {
namespace {

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr float kRadiansToDegrees = 57.29578f;
// Tilt in radians below which the roll slows down, so that it does not swing past upright.
constexpr float kEaseRadians = 0.6f;
// Radians per second of turn back per radian off the heading, up to `headingTurnSpeed`.
constexpr float kHeadingGain = 3.0f;

}  // namespace

void CarRighting::OnSpawned() {
  // A car taken from the pool again starts as a fresh car.
  tippedFor = 0.0f;
  rightingFor = 0.0f;
  righting = false;
}

void CarRighting::Step(Rigidbody& rig, const glm::quat& rotation, float seconds) {
  const float step = seconds;
  const glm::vec3 up = rotation * kWorldUp;
  const float tilt = std::acos(std::clamp(glm::dot(glm::normalize(up), kWorldUp), -1.0f, 1.0f));
  const float degrees = tilt * kRadiansToDegrees;

  if (!righting) {
    tippedFor = degrees >= kTippedDegrees ? tippedFor + step : 0.0f;
    if (degrees < kRightedDegrees) KeepHeading(rig, rotation);
    if (tippedFor < rightingDelay) return;
    righting = true;
    tippedFor = 0.0f;
    rightingFor = 0.0f;
    glm::vec3 velocity = rig.Velocity();
    velocity.y = std::max(velocity.y, hopSpeed);
    rig.SetVelocity(velocity);
  }

  rightingFor += step;
  if (degrees < kRightedDegrees || rightingFor > kMaxRightingSeconds) {
    // Back on its wheels (or blocked): the roll stops and only the turn about the vertical stays.
    righting = false;
    const glm::vec3 spin = rig.AngularVelocity();
    rig.SetAngularVelocity(glm::vec3(0.0f, spin.y, 0.0f));
    return;
  }
  glm::vec3 axis = glm::cross(up, kWorldUp);
  const float length = glm::length(axis);
  // On its roof any horizontal axis turns it back; the car's own forward axis rolls it.
  axis = length > 1e-3f ? axis / length : rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  const float speed = rightingSpeed * std::min(1.0f, tilt / kEaseRadians);
  rig.SetAngularVelocity(axis * speed);
}

void CarRighting::KeepHeading(Rigidbody& rig, const glm::quat& rotation) const {
  // Cars drive towards world -Z, the way they were spawned facing.
  glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  forward.y = 0.0f;
  const float length = glm::length(forward);
  if (length < 1e-3f) return;
  forward /= length;
  const float off = std::acos(std::clamp(-forward.z, -1.0f, 1.0f));
  if (off * kRadiansToDegrees < kHeadingDeadbandDegrees) return;
  // A turn about +Y moves a forward axis that leans to +X back towards -Z.
  const float turn = std::min(headingTurnSpeed, kHeadingGain * off);
  glm::vec3 spin = rig.AngularVelocity();
  spin.y = forward.x >= 0.0f ? turn : -turn;
  rig.SetAngularVelocity(spin);
}

}  // namespace bd
