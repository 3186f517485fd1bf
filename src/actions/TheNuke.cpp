#include "actions/TheNuke.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "actions/Blast.h"
#include "actions/BlastTarget.h"
#include "actions/NUKE.h"
#include "platform/Collider.h"
#include "platform/Culture.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/NumberText.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"

namespace bd {
namespace {

// Distinct car bodies within `radius` of `point`, for the run's statistics (the blast
// itself counts colliders). Bodies are told apart first, so each is checked for a car once.
int64_t CarBodiesWithin(Engine& engine, const glm::vec3& point, float radius) {
  std::vector<const Rigidbody*> bodies;
  for (Collider* collider : PhysicsWorld::Of(engine).OverlapSphere(point, radius))
    if (const Rigidbody* body = collider->AttachedRigidbody()) bodies.push_back(body);
  std::sort(bodies.begin(), bodies.end());
  bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
  return std::ranges::count_if(bodies, [](const Rigidbody* body) {
    return body->GetGameObject().GetComponentInParent<BlastTarget>() != nullptr;
  });
}

}  // namespace

void TheNuke::Start() {
  timer = GetEngine().GetTime().Now() + kCountdownSeconds;
  assert(countdownText && "TheNuke: countdownText is not set");
  if (!countdownText) return;
  GetEngine()
      .Tweens()
      .Scale(countdownText->GetGameObject(), glm::vec3(kPulseScale), kPulseSeconds)
      .SetEase(Ease::Linear)
      .SetLoops(LoopType::Yoyo, kPulseCycles);
}

void TheNuke::Update() {
  if (!counting) return;
  const double now = GetEngine().GetTime().Now();
  if (now > timer) {
    Drop();
    return;
  }
  // Whole seconds left, truncated: 4 in the first frame, then 3, 2, 1 and 0 in the last second.
  if (countdownText)
    countdownText->SetText(NumberText::FormatInteger(static_cast<int64_t>(timer - now), Culture::Current()));
}

void TheNuke::Drop() {
  counting = false;
  if (countdownText) countdownText->SetText("");
  if (auto* body = GetGameObject().GetComponent<Rigidbody>()) body->isKinematic = false;
}

void TheNuke::OnCollisionEnter(Collision& /*collision*/) { Explode(); }

void TheNuke::Explode() {
  if (exploded) return;
  exploded = true;
  Engine& engine = GetEngine();
  assert(nukeParticles && "TheNuke: nukeParticles is not set");
  if (ParticleSystem* effect = nukeParticles.Get()) {
    effect->GetTransform().SetParent(nullptr, true);  // stays where it is, as a root of the scene
    effect->Play();
  }

  const glm::vec3 at = GetTransform().Position();
  NUKE* dropper = GetGameObject().GetComponentInParent<NUKE>();
  if (dropper != nullptr) dropper->carsShoved += CarBodiesWithin(engine, at, kBlastRadius);
  const int shoved = BlastAt(engine, at, kBlastRadius, nukeForce);
  if (dropper != nullptr) {
    ++dropper->nukesExploded;
    dropper->carCollidersShoved += shoved;
  }
  GetScene().Destroy(GetGameObject());
}

}  // namespace bd
