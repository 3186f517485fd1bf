#include "world/CarController.h"

#include <cassert>

#include <glm/glm.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

namespace bd {

namespace {

// A forward axis this short (or not a number) has no direction to push along.
constexpr float kMinAxisLength = 1e-5f;

}  // namespace

void CarController::FixedUpdate() {
  assert(rig && "CarController: no rig set");
  if (!rig) return;
  const glm::vec3 forward = GetTransform().Forward();
  const float length = glm::length(forward);
  if (!(length > kMinAxisLength)) return;
  rig->AddForce(forward / length * forwardForce);
}

}  // namespace bd
