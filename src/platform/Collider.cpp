/*
 * Ties a collider's place in the physics world to its component's life, and finds the body it
 * belongs to.
 */
#include "platform/Collider.h"

#include "platform/BulletWorld.h"
#include "platform/Collision.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"

namespace bd {

Collider::~Collider() {
  if (world != nullptr) world->RemoveColliderInternal(*this);
}

void Collider::OnEnable() {
  world = &PhysicsWorld::Of(GetEngine());
  world->AddColliderInternal(*this);
}

// `world` is kept here, so a later `OnDestroy` asks for removal a second time; only `OnDestroy`
// clears it.
void Collider::OnDisable() {
  if (world != nullptr) world->RemoveColliderInternal(*this);
}

void Collider::OnDestroy() {
  if (world != nullptr) world->RemoveColliderInternal(*this);
  world = nullptr;
}

// The record's body wins; otherwise the search starts at this object and climbs.
Rigidbody* Collider::AttachedRigidbody() const {
  if (record != nullptr && record->body != nullptr) return record->body->rigidbody;
  // Not yet placed (or out of the world): the nearest enabled body above, if any.
  for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent())
    for (Rigidbody* body : t->Owner().GetComponents<Rigidbody>())
      if (body->IsActiveAndEnabled()) return body;
  return nullptr;
}

// A hit on a body's child collider reports the body's object, not the child.
GameObject& Collision::GetGameObject() const {
  return rigidbody != nullptr ? rigidbody->GetGameObject() : collider->GetGameObject();
}

}  // namespace bd
