#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class Camera;
class GameObject;

/// Keeps a set of objects in view of the camera on its own object: every LateUpdate it slides
/// the camera (its rotation left as set) towards the point from which all targets fit the
/// picture with `padding` to spare, nearer when they bunch up, further when they spread out.
/// Targets that are destroyed or inactive are left out; with none left the camera holds still.
/// Moves on scaled time, so a frozen game freezes the camera too.
class MultiTargetCamera : public Component {
 public:
  /// Where the camera would like to be.
  struct Framing {
    /// Middle of the targets' bounds plus `centerOffset`, world units.
    glm::vec3 center{0.0f};
    /// From `center` back along the camera's view direction, within [minDistance, maxDistance].
    float distance = 0.0f;
    /// The camera position this framing gives.
    glm::vec3 Position(const glm::vec3& forward) const { return center - forward * distance; }
  };

  /// World units kept clear around every target's position, at least 0.
  float padding = 1.5f;
  /// Nearest and furthest the camera goes from the targets' centre, world units.
  float minDistance = 6.0f;
  float maxDistance = 80.0f;
  /// Seconds in which the camera closes about two thirds of the way to its wanted pose; 0 jumps.
  float smoothTime = 0.45f;
  /// Added to the targets' centre (to look a little ahead of or above them).
  glm::vec3 centerOffset{0.0f};

  /// Replaces the array of objects kept in view.
  void SetTargets(std::vector<Ref<GameObject>> targets) { this->targets = std::move(targets); }
  const std::vector<Ref<GameObject>>& Targets() const { return targets; }
  /// Targets still in play (alive and active).
  int LiveTargetCount() const;

  /// The pose that fits the live targets, or empty when there are none (or no camera on
  /// this object).
  std::optional<Framing> WantedFraming() const;
  /// Moves the camera to the wanted pose at once (scene setup).
  void SnapToTargets();

  void LateUpdate() override;

 private:
  std::vector<Ref<GameObject>> targets;
};

}  // namespace bd
