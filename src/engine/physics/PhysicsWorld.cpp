#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletWorld.h"
#include "engine/scene/Engine.h"

namespace bd {

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<BulletWorld>()) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  if (auto* found = engine.FindSystem<PhysicsWorld>()) return *found;
  return static_cast<PhysicsWorld&>(engine.AddSystem(std::make_unique<PhysicsWorld>()));
}

glm::vec3 PhysicsWorld::Gravity() const { return impl->gravity; }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  impl->gravity = gravity;
  impl->world.setGravity(ToBt(gravity));
  // Bullet skips sleeping bodies; give every simulated body the new pull.
  for (auto& body : impl->bodies) {
    if (!body->body || body->kinematic || !body->useGravity) continue;
    body->body->setGravity(ToBt(gravity));
    body->body->activate(true);
  }
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, uint32_t layerMask,
                                                QueryTriggers triggers) {
  return impl->Raycast(ToBt(origin), ToBt(direction), maxDistance, layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  return impl->OverlapSphere(ToBt(center), radius, layerMask, triggers);
}

void PhysicsWorld::SyncTransforms() {
  impl->Prepare();
  impl->SyncIn(impl->lastStep, false);
  impl->world.RefreshAabbs();
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(impl->bodies.size()); }

int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl->colliders.size()); }

void PhysicsWorld::FixedStep(float step) {
  if (!(step > 0.0f)) return;
  impl->lastStep = step;
  impl->Prepare();
  impl->SyncIn(step, true);
  impl->world.boxesSetInStep = false;
  impl->world.stepSimulation(step, 0);
  // Fresh broadphase boxes, so trigger volumes and queries see the poses just reached (set by
  // the step's last walk, unless it could not). They stand until the next step (what moves in
  // between sets its own), which then skips its pass.
  if (!impl->world.boxesSetInStep) impl->world.RefreshAabbs();
  impl->world.boxesFresh = true;
  impl->SyncOut();
  impl->CollectAndDispatch();
}

void PhysicsWorld::AddBodyInternal(Rigidbody& body) { impl->AddBody(body); }

void PhysicsWorld::RemoveBodyInternal(Rigidbody& body) { impl->RemoveBody(body); }

void PhysicsWorld::AddColliderInternal(Collider& collider) { impl->AddCollider(collider); }

void PhysicsWorld::RemoveColliderInternal(Collider& collider) { impl->RemoveCollider(collider); }

}  // namespace bd
