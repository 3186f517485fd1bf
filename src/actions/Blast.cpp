#include "actions/Blast.h"

#include <cassert>

#include "actions/BlastTarget.h"
#include "actions/SoundManager.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"

namespace bd {

namespace {

constexpr int kBlastSound = 1;

}  // namespace

int BlastAt(Engine& engine, const glm::vec3& point, float radius, float force) {
  int shoved = 0;
  for (Collider* collider : PhysicsWorld::Of(engine).OverlapSphere(point, radius)) {
    if (collider->GetGameObject().GetComponentInParent<BlastTarget>() == nullptr) continue;
    Rigidbody* body = collider->AttachedRigidbody();
    assert(body != nullptr && "Blast: a collider under a BlastTarget has no rigid body");
    if (body == nullptr) continue;

    body->AddForce(glm::vec3(0.0f, 0.0f, force));
    const float turn = engine.GetRandom().Range(-1.0f, 1.0f) >= 0.0f ? 1.0f : -1.0f;
    body->AddTorque(glm::vec3(0.0f, turn * force / kBlastTurnDivisor, 0.0f));

    assert(SoundManager::Instance && "Blast: the scene has no SoundManager");
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundByIndex(kBlastSound);
    engine.Haptics().MediumImpact();
    ++shoved;
  }
  return shoved;
}

}  // namespace bd
