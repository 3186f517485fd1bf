#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace bd {

class WheelCollider;

/// One plain-coloured mesh of a `MeshGroup`.
struct MeshPart {
  MeshKind mesh = MeshKind::Box;
  /// Centre in the object's space; for a wheel part, ignored (the wheel's pose places it).
  glm::vec3 position{0.0f};
  /// Size of the unit mesh along the object's axes.
  glm::vec3 scale{1.0f};
  /// RGBA, each 0..1.
  glm::vec4 color{1.0f};
  /// The wheel the part shows (see `followsWheel`).
  Ref<WheelCollider> wheel;
  /// True: the part is drawn at `wheel`'s pose (suspension, steer and spin), read when the
  /// frame is drawn; a wheel that is gone hides its part.
  bool followsWheel = false;
};

/// Several meshes drawn at one object's Transform, each with its own place, size and colour,
/// and wheels drawn where their wheel colliders are: a model built in code (a car's body,
/// cabin and four wheels) as one component instead of an object and a renderer per part. The
/// parts follow the object's Transform; nothing moves them between drawn frames. Data only:
/// the renderer reads it, headless runs ignore it.
class MeshGroup : public Component {
 public:
  std::vector<MeshPart> parts;
  /// False hides every part while the component keeps running.
  bool visible = true;

  /// Adds a part at `position` of size `scale` and returns it.
  MeshPart& Add(MeshKind mesh, glm::vec3 position, glm::vec3 scale, glm::vec4 color);
  /// Adds a part that shows `wheel`, of size `scale`, and returns it.
  MeshPart& AddWheel(WheelCollider& wheel, glm::vec3 scale, glm::vec4 color);
  /// Whether the renderer draws it: visible, enabled and on an active object.
  bool IsDrawn() const { return visible && IsActiveAndEnabled(); }
  /// Where part `part` is drawn: the model matrix of its unit mesh given the object's world
  /// matrix `world`. False when it is not drawn (its wheel is gone).
  bool PartMatrix(const MeshPart& part, const glm::mat4& world, glm::mat4& model) const;
};

}  // namespace bd
