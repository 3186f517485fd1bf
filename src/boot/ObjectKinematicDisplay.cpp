/*
 * Logs the motion of the Rigidbody on its own object once per frame. Awake warns when there is
 * none, and Update looks the body up again each time, so one added later is still picked up.
 */
#include "boot/ObjectKinematicDisplay.h"

#include "engine/base/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/text/Culture.h"
#include "engine/text/NumberText.h"

namespace bd {

std::string ObjectKinematicDisplay::VectorText(const glm::vec3& value) {
  const Culture& culture = Culture::Current();
  return "(" + NumberText::FormatFixed(value.x, 2, culture) + ", " +
         NumberText::FormatFixed(value.y, 2, culture) + ", " + NumberText::FormatFixed(value.z, 2, culture) +
         ")";
}

void ObjectKinematicDisplay::Awake() {
  if (GetGameObject().GetComponent<Rigidbody>() == nullptr)
    Log::Warning("ObjectKinematicDisplay on {} has no rigid body to read", GetGameObject().name);
}

void ObjectKinematicDisplay::Update() {
  const Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
  // Without a body the frame logs nothing and objectVelocity keeps its last value.
  if (body == nullptr) return;
  objectVelocity = body->Velocity();
  Log::Info("Object Velocity: {}", VectorText(objectVelocity));
  Log::Info("Object Angular Velocity: {}", VectorText(body->AngularVelocity()));
}

}  // namespace bd
