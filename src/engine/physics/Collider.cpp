/*
 * Enters a collider in its engine's physics world on enable and takes it out on disable, destroy
 * or destruction, and finds the body behind a collider or behind a collision's other side.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

Collider::~Collider() {
  if (world != nullptr) world->RemoveColliderInternal(*this);
}

void Collider::OnEnable() {
  world = &PhysicsWorld::Of(GetEngine());
  world->AddColliderInternal(*this);
}

void Collider::OnDisable() {
  // The world pointer is kept, so OnDestroy or the destructor asks for removal again; removal must
  // accept a collider already taken out.
  if (world != nullptr) world->RemoveColliderInternal(*this);
}

void Collider::OnDestroy() {
  if (world != nullptr) world->RemoveColliderInternal(*this);
  world = nullptr;
}

Rigidbody* Collider::AttachedRigidbody() const {
  // The search below starts at this object, so its own enabled body wins over a parent's.
  if (record != nullptr && record->body != nullptr) return record->body->rigidbody;
  // Not yet placed (or out of the world): the nearest enabled body above, if any.
  for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent())
    for (Rigidbody* body : t->Owner().GetComponents<Rigidbody>())
      if (body->IsActiveAndEnabled()) return body;
  return nullptr;
}

GameObject& Collision::GetGameObject() const {
  return rigidbody != nullptr ? rigidbody->GetGameObject() : collider->GetGameObject();
}

}  // namespace bd
