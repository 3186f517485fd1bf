#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

/// Developer diagnostic: every frame logs the velocity and the angular velocity of the rigid
/// body on the same object, each as "(x, y, z)" with two decimals in the current culture.
class ObjectKinematicDisplay : public Component {
 public:
  /// The velocity last read, units per second; for a debugger, nothing reads it.
  glm::vec3 objectVelocity{0.0f};

  void Awake() override;
  void Update() override;

  /// "(x, y, z)", two decimals each, in the current culture.
  static std::string VectorText(const glm::vec3& value);
};

}  // namespace bd
