#include "world/ConveyorScript.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

namespace {

// The belt always carries towards world +Z, whichever way the belt object itself is turned.
constexpr glm::vec3 kBeltDirection{0.0f, 0.0f, 1.0f};

// The body a collider belongs to: on its own object or the nearest ancestor with one.
Rigidbody* BodyOf(const Collider& collider) {
  return collider.GetGameObject().GetComponentInParent<Rigidbody>();
}

}  // namespace

void ConveyorScript::SetSpeed(float speed) { conveyorDriveSpeed = speed; }

void ConveyorScript::Update() { ScrollTexture(); }

void ConveyorScript::FixedUpdate() {
  if (lockOrientationOfCollidingObjects) return;
  PushBodies();
  PruneDestroyed();
}

void ConveyorScript::ScrollTexture() {
  const float scrollSpeed = conveyorOn ? conveyorDriveSpeed : 0.0f;
  conveyorBeltMaterialOffset +=
      conveyorBeltMaterialOffsetConstant * scrollSpeed * GetEngine().GetTime().DeltaTime();
  // The striped surface may be the belt's own mesh or a child sized to the belt.
  if (auto* renderer = GetGameObject().GetComponentInChildren<MeshRenderer>())
    renderer->GetMaterial().SetTextureOffset(Material::kMainTexture,
                                             glm::vec2(0.0f, conveyorBeltMaterialOffset));
}

void ConveyorScript::PushBodies() {
  // Once per physics step: the engine applies it over that step and then clears it.
  const glm::vec3 force = kBeltDirection * (conveyorDriveSpeed * kPushPerSpeed);
  for (const Ref<Rigidbody>& entry : listOfRigidbodiesOnConveyor)
    if (Rigidbody* body = entry.Get()) body->AddForce(force);
}

void ConveyorScript::PruneDestroyed() {
  for (size_t i = listOfRigidbodiesOnConveyor.size(); i-- > 0;)
    if (!listOfRigidbodiesOnConveyor[i])
      listOfRigidbodiesOnConveyor.erase(listOfRigidbodiesOnConveyor.begin() + i);
}

void ConveyorScript::OnTriggerEnter(Collider& other) {
  // Every collider of a body adds an entry of its own: a body half on the belt by two
  // colliders is pushed twice.
  if (Rigidbody* body = BodyOf(other)) listOfRigidbodiesOnConveyor.emplace_back(body);
}

void ConveyorScript::OnTriggerExit(Collider& other) {
  Rigidbody* body = BodyOf(other);
  if (body == nullptr) return;
  auto first = std::find_if(listOfRigidbodiesOnConveyor.begin(), listOfRigidbodiesOnConveyor.end(),
                            [body](const Ref<Rigidbody>& entry) { return entry == body; });
  if (first != listOfRigidbodiesOnConveyor.end()) listOfRigidbodiesOnConveyor.erase(first);
}

}  // namespace bd
