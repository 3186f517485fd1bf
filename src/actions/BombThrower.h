#pragma once

#include "engine/base/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"

namespace bd {

/// Turns each press of the primary pointer into a blast at the point of the world under it:
/// a ray from the main camera finds the first surface, and the cars within 2 units of it are
/// shoved towards +Z. The press counts whether or not a UI control lies over the world.
class BombThrower : public Component {
 public:
  /// World units: the ray ends here.
  static constexpr float kRayLength = 300.0f;
  /// World units: a first hit this near the camera or nearer is ignored.
  static constexpr float kMinHitDistance = 10.0f;
  /// World units around the hit point in which colliders are shoved.
  static constexpr float kBlastRadius = 2.0f;

  /// The scene's main camera; whatever the scene set is replaced at start.
  Ref<Camera> mainCamera;
  /// Force given to each shoved collider's body (a third of it turns the body).
  float pushForce = 0.0f;
  /// The tap effect, moved to each blast point and played there.
  Ref<ParticleSystem> tapParticles;

  // Run statistics for reports: taps that set off a blast, and the car colliders they shoved.
  int64_t blasts = 0;
  int64_t carCollidersShoved = 0;

  void Start() override;
  /// Blasts at the point under a press that began this frame.
  void Update() override;
};

}  // namespace bd
