#include "actions/Blast.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

#include "actions/BlastTarget.h"
#include "actions/SoundManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace bd {

namespace {

constexpr int kBlastSound = 1;
// The lookups and the shoves ask for the memory of the collider or body this many places
// ahead, so it arrives while the current one is handled.
constexpr size_t kAhead = 8;

// Asks for every cache line of `object` without waiting for it.
template <class T>
void Prefetch(const T* object) {
  const char* bytes = reinterpret_cast<const char*>(object);
  for (size_t offset = 0; offset < sizeof(T); offset += 64) __builtin_prefetch(bytes + offset);
}

// Tells whether a collider lies under a `BlastTarget`, remembering the answer for the body
// the last collider belonged to: a body's colliders come one after another in the overlap,
// and the objects from the body's own up to the root are the same for all of them, so they
// are looked at once per body instead of once per collider.
class TargetFinder {
 public:
  // True when the object of `collider` or one of its ancestors carries a live `BlastTarget`.
  // `body` is the collider's attached body (null for a static collider).
  bool IsUnderTarget(const Collider& collider, const Rigidbody* body) {
    const Transform* bodyTransform = nullptr;
    if (body != nullptr) {
      if (body != lastBody) {
        lastBody = body;
        lastBodyTransform = &body->GetTransform();
        lastBodyKnown = false;
      }
      bodyTransform = lastBodyTransform;
    }
    // The objects below the body's (a wheel's own object, say) are looked at every time.
    for (const Transform* t = &collider.GetTransform(); t != nullptr; t = t->Parent()) {
      if (t == bodyTransform) return BodyIsUnderTarget();
      if (t->Owner().GetComponent<BlastTarget>() != nullptr) return true;
    }
    return false;
  }

 private:
  bool BodyIsUnderTarget() {
    if (!lastBodyKnown) {
      lastBodyUnderTarget = lastBodyTransform->Owner().GetComponentInParent<BlastTarget>() != nullptr;
      lastBodyKnown = true;
    }
    return lastBodyUnderTarget;
  }

  const Rigidbody* lastBody = nullptr;
  const Transform* lastBodyTransform = nullptr;
  bool lastBodyKnown = false;
  bool lastBodyUnderTarget = false;
};

}  // namespace

BlastResult BlastAt(Engine& engine, const glm::vec3& point, float radius, float force) {
  const std::vector<Collider*> colliders = PhysicsWorld::Of(engine).OverlapSphere(point, radius);

  // First the lookups, then the shoves. The lookups only read, so splitting changes nothing
  // the shoves see; each loop asks ahead for the memory it is about to touch, because the
  // time goes mostly into waiting for colliders and bodies scattered over the heap.
  TargetFinder targets;
  std::vector<Rigidbody*> shoved;      // one entry per collider shoved, in the overlap's order
  std::vector<const Rigidbody*> cars;  // each run of one body's colliders once
  shoved.reserve(colliders.size());
  for (size_t i = 0; i < colliders.size(); ++i) {
    if (i + kAhead < colliders.size()) Prefetch(colliders[i + kAhead]);
    const Collider* collider = colliders[i];
    Rigidbody* body = collider->AttachedRigidbody();
    if (!targets.IsUnderTarget(*collider, body)) continue;
    assert(body != nullptr && "Blast: a collider under a BlastTarget has no rigid body");
    if (body == nullptr) continue;
    shoved.push_back(body);
    if (cars.empty() || cars.back() != body) cars.push_back(body);
  }

  // Nothing a shove calls creates or destroys scene objects, so these hold for the whole loop.
  SoundManager* sound = SoundManager::Instance.Get();
  assert((shoved.empty() || sound != nullptr) && "Blast: the scene has no SoundManager");
  Random& random = engine.GetRandom();
  Haptics& haptics = engine.Haptics();
  const glm::vec3 push(0.0f, 0.0f, force);
  const float spin = force / kBlastTurnDivisor;
  for (size_t i = 0; i < shoved.size(); ++i) {
    if (i + kAhead < shoved.size()) Prefetch(shoved[i + kAhead]);
    Rigidbody* body = shoved[i];
    body->AddForce(push);
    const float turn = random.Range(-1.0f, 1.0f) >= 0.0f ? 1.0f : -1.0f;
    body->AddTorque(glm::vec3(0.0f, turn * spin, 0.0f));
    if (sound != nullptr) sound->PlaySoundByIndex(kBlastSound);
    haptics.MediumImpact();
  }

  // A body's colliders usually come side by side; sorting finds the distinct ones either way.
  std::ranges::sort(cars);
  BlastResult result;
  result.colliders = static_cast<int>(shoved.size());
  result.bodies = static_cast<int>(std::ranges::unique(cars).begin() - cars.begin());
  return result;
}

}  // namespace bd
