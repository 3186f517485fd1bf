#include "actions/BombThrower.h"

#include <cassert>

#include "actions/Blast.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {

void BombThrower::Start() { mainCamera = Camera::Main(GetScene()); }

void BombThrower::Update() {
  Engine& engine = GetEngine();
  const Input& input = engine.GetInput();
  if (!input.PointerDownThisFrame()) return;
  assert(mainCamera && "BombThrower: the scene has no main camera");
  if (!mainCamera) return;

  // Only scene colliders are cast against, so a press on a UI panel reaches the world behind it.
  const Ray ray = mainCamera->ScreenPointToRay(input.PointerPosition());
  const auto hit = PhysicsWorld::Of(engine).Raycast(ray.origin, ray.direction, kRayLength,
                                                    kDefaultRaycastLayers, QueryTriggers::Ignore);
  if (!hit || hit->distance <= kMinHitDistance) return;

  ++blasts;
  carCollidersShoved += BlastAt(engine, hit->point, kBlastRadius, pushForce).colliders;

  // The effect plays even when no car was within reach.
  assert(tapParticles && "BombThrower: tapParticles is not set");
  if (!tapParticles) return;
  tapParticles->GetTransform().SetPosition(hit->point);
  tapParticles->Play();
}

}  // namespace bd
