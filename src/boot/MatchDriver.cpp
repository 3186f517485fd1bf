/*
 * Steers a team match vehicle through its physics body. FixedUpdate picks the nearest opponent
 * from the manager's cameraTargets, bends the straight course with a sine weave, then nudges
 * velocity and turn rate towards that heading. It does nothing until GameManager reports the match
 * started, or while the body is kinematic. Start fills in the vehicle and the random weave phase
 * that later steps use.
 */
#include "boot/MatchDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/constants.hpp>

#include "boot/GameManager.h"
#include "boot/VehicleTreadmill.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

void MatchDriver::Start() {
  if (!vehicle) vehicle = GetGameObject().GetComponent<VehicleTreadmill>();
  weavePhase = GetEngine().GetRandom().Range(0.0f, glm::two_pi<float>());
}

void MatchDriver::FixedUpdate() {
  const GameManager* manager = GameManager::Instance.Get();
  VehicleTreadmill* own = vehicle.Get();
  if (manager == nullptr || own == nullptr || !manager->MatchStarted()) return;
  Rigidbody* body = own->myRB.Get();
  if (body == nullptr || body->isKinematic) return;
  const glm::vec3 position = body->Position();
  if (std::abs(position.y - deckTop) > 1.0f) return;  // airborne or fallen

  // The nearest opponent still in play (the camera keeps exactly those in view).
  const GameObject* target = nullptr;
  float nearest = std::numeric_limits<float>::max();
  for (const Ref<GameObject>& other : manager->cameraTargets) {
    const GameObject* object = other.Get();
    const VehicleTreadmill* car = object != nullptr ? object->GetComponent<VehicleTreadmill>() : nullptr;
    if (car == nullptr || car->isTeamA == own->isTeamA) continue;
    const float d = glm::distance(object->GetTransform().Position(), position);
    if (d < nearest) {
      nearest = d;
      target = object;
    }
  }
  if (target == nullptr) return;

  glm::vec3 to = target->GetTransform().Position() - position;
  to.y = 0.0f;
  // With no horizontal distance there is no direction to normalize.
  if (glm::length(to) < 1e-3f) return;
  to = glm::normalize(to);
  const float now = static_cast<float>(GetEngine().GetTime().Now());
  // Swings the course up to 0.45 rad (about 26°) to either side, one cycle in about 3.7 s.
  const float weave = 0.45f * std::sin(now * 1.7f + weavePhase);
  const float c = std::cos(weave), s = std::sin(weave);
  const glm::vec3 heading(to.x * c + to.z * s, 0.0f, -to.x * s + to.z * c);

  const bool selected = manager->selectedVehicle.Get() == &own->GetGameObject();
  const float boost = selected ? selectedBoost : 1.0f;
  const float dt = GetEngine().GetTime().DeltaTime();
  glm::vec3 velocity = body->Velocity();
  // Keeps vertical speed out of the change, so falling is left to gravity.
  velocity.y = 0.0f;
  glm::vec3 change = heading * speed * boost - velocity;
  const float limit = maxAcceleration * boost * dt;
  // With boost 1 and a 0.02 s step the cap is 7.5 * 0.02 = 0.15 units per second.
  if (glm::length(change) > limit) change = glm::normalize(change) * limit;
  body->AddForce(change, ForceMode::VelocityChange);

  // Turn the nose towards the heading about the world up axis.
  const glm::vec3 forward = own->GetTransform().Forward();
  // The remainder takes the short way round: 170° minus -170° is 340°, which becomes -20°.
  const float off = std::remainder(std::atan2(heading.x, heading.z) - std::atan2(forward.x, forward.z),
                                   glm::two_pi<float>());
  glm::vec3 spin = body->AngularVelocity();
  // Reaches the limit at 0.8 rad off course (0.8 * 5 = 4).
  spin.y = std::clamp(off * turnGain, -maxTurnRate, maxTurnRate);
  body->SetAngularVelocity(spin);
}

}  // namespace bd
