#include "boot/ObjectKinematicDisplay.h"

#include "platform/Culture.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/Rigidbody.h"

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
  if (body == nullptr) return;
  objectVelocity = body->Velocity();
  Log::Info("Object Velocity: {}", VectorText(objectVelocity));
  Log::Info("Object Angular Velocity: {}", VectorText(body->AngularVelocity()));
}

}  // namespace bd
