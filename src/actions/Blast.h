#pragma once

#include <glm/glm.hpp>

namespace bd {

class Engine;

/// The turning torque of a blast is its force divided by this.
inline constexpr float kBlastTurnDivisor = 3.0f;

/// What one blast shoved.
struct BlastResult {
  /// Colliders shoved; a car with several colliders inside counts once per collider.
  int colliders = 0;
  /// Distinct bodies those colliders belong to: one per car.
  int bodies = 0;
};

/// Shoves every collider within `radius` units of `point` (world space, every layer,
/// triggers included as the physics queries count them by default) whose object or an
/// ancestor carries a `BlastTarget`: its body gets the force (0, 0, force) and the torque
/// (0, ±force / 3, 0) with a random sign, and each such collider plays the blast sound and a
/// medium haptic impact. A car with several colliders inside is shoved once per collider.
/// Returns what was shoved. Needs a `SoundManager` in the scene, and a body attached to
/// every collider under a `BlastTarget`.
BlastResult BlastAt(Engine& engine, const glm::vec3& point, float radius, float force);

}  // namespace bd
