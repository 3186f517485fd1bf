/*
 * Runs one nuke from countdown to blast. Update counts down to the time set in Start and calls
 * Drop, which hands the body to physics; a collision leads to Explode, which works without a
 * finished countdown. Two flags keep the stages apart: counting stops Update's work, and exploded
 * lets the blast happen once.
 */
#include "actions/TheNuke.h"

#include <cassert>

#include "actions/Blast.h"
#include "actions/NUKE.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/text/Culture.h"
#include "engine/text/NumberText.h"

namespace bd {

void TheNuke::Start() {
  // Set before the label check, so a nuke without a label still falls on time.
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
  // Stops Update from writing to the label again or calling Drop a second time.
  counting = false;
  if (countdownText) countdownText->SetText("");
  if (auto* body = GetGameObject().GetComponent<Rigidbody>()) body->isKinematic = false;
}

void TheNuke::OnCollisionEnter(Collision& /*collision*/) { Explode(); }

void TheNuke::Explode() {
  // Further contacts end here, so one nuke shoves cars and adds to the totals only once.
  if (exploded) return;
  exploded = true;
  Engine& engine = GetEngine();
  assert(nukeParticles && "TheNuke: nukeParticles is not set");
  if (ParticleSystem* effect = nukeParticles.Get()) {
    // Detached before the nuke is destroyed below, or the effect would go with its parent.
    effect->GetTransform().SetParent(nullptr, true);  // stays where it is, as a root of the scene
    effect->Play();
  }

  const glm::vec3 at = GetTransform().Position();
  const BlastResult shoved = BlastAt(engine, at, kBlastRadius, nukeForce);
  // The totals live on a NUKE on this object or above it; without one the blast still happens,
  // just uncounted.
  if (NUKE* dropper = GetGameObject().GetComponentInParent<NUKE>()) {
    ++dropper->nukesExploded;
    dropper->carsShoved += shoved.bodies;
    dropper->carCollidersShoved += shoved.colliders;
  }
  // Comes last, since the steps above still need this object's position and parents.
  GetScene().Destroy(GetGameObject());
}

}  // namespace bd
