#include "boot/SelectionManager.h"

#include "boot/GameManager.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"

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
  GameObject& object =
      hit->rigidbody != nullptr ? hit->rigidbody->GetGameObject() : hit->collider->GetGameObject();
  if (!object.CompareTag(selectableTag)) return;
  if (GameManager* manager = GameManager::Instance.Get()) manager->SelectedVehicle(object.GetTransform());
  SetEnabled(false);
}

}  // namespace bd
