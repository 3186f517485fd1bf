#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

/// What an interactive object does when the screen is pressed.
enum class InteractionType { flipper };

/// A tap-driven object of the team match. A flipper swings to `aV3` and back on every press
/// anywhere on the screen while no swing runs; the swing advances on the physics step, so a
/// kinematic body on the object sweeps what it meets.
class InteractiveObject : public Component {
 public:
  InteractionType interactionType = InteractionType::flipper;
  /// Local rotation of the swing's far end, Euler degrees.
  glm::vec3 aV3{0.0f};
  /// Seconds of the swing out (the way back takes as long).
  float TimeA = 0.25f;
  /// True while a swing runs.
  bool pendingAnim = false;

  /// Starts a swing (for a flipper): out to `aV3` the short way and back, then `pendingAnim` clears.
  void Interact();

  void Update() override;
};

}  // namespace bd
