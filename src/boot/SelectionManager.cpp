/*
 * Turns one pointer release into a vehicle selection. Every check in Update that fails returns
 * with the component still enabled, so the player can try again on a later release.
 */
#include "boot/SelectionManager.h"

#include "boot/GameManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace bd {

void SelectionManager::Update() {
  Engine& engine = GetEngine();
  const Input& input = engine.GetInput();
  if (!input.PointerUpThisFrame()) return;
  Camera* camera = Camera::Main(GetScene());
  if (camera == nullptr) return;
  const Ray ray = camera->ScreenPointToRay(input.PointerPosition());
  const auto hit = PhysicsWorld::Of(engine).Raycast(ray.origin, ray.direction);
  if (!hit) return;
  // For a collider that belongs to a body, the tag has to sit on the body's object.
  GameObject& object =
      hit->rigidbody != nullptr ? hit->rigidbody->GetGameObject() : hit->collider->GetGameObject();
  if (!object.CompareTag(selectableTag)) return;
  if (GameManager* manager = GameManager::Instance.Get()) manager->SelectedVehicle(object.GetTransform());
  SetEnabled(false);
}

}  // namespace bd
