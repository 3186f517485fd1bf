#include "engine/render/MeshGroup.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"

namespace bd {

MeshPart& MeshGroup::Add(MeshKind mesh, glm::vec3 position, glm::vec3 scale, glm::vec4 color) {
  MeshPart& part = parts.emplace_back();
  part.mesh = mesh;
  part.position = position;
  part.scale = scale;
  part.color = color;
  return part;
}

MeshPart& MeshGroup::AddWheel(WheelCollider& wheel, glm::vec3 scale, glm::vec4 color) {
  MeshPart& part = Add(MeshKind::Wheel, wheel.center, scale, color);
  part.wheel = &wheel;
  part.followsWheel = true;
  return part;
}

bool MeshGroup::PartMatrix(const MeshPart& part, const glm::mat4& world, glm::mat4& model) const {
  glm::vec3 position = part.position;
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  if (part.followsWheel) {
    const WheelCollider* wheel = part.wheel.Get();
    if (wheel == nullptr) return false;
    // The local pose is in the wheel's own object's frame: only good for a wheel on this object.
    if (&wheel->GetGameObject() != &GetGameObject() || !wheel->GetLocalPose(position, rotation)) {
      // A scaled car (or a wheel elsewhere): the world pose, with the object's scale along the
      // wheel's own axes.
      glm::vec3 worldPosition;
      wheel->GetWorldPose(worldPosition, rotation);
      const glm::vec3 lossy(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                            glm::length(glm::vec3(world[2])));
      model = glm::mat4_cast(rotation);
      model[0] *= part.scale.x * lossy.x;
      model[1] *= part.scale.y * lossy.y;
      model[2] *= part.scale.z * lossy.z;
      model[3] = glm::vec4(worldPosition, 1.0f);
      return true;
    }
  }
  glm::mat4 local = glm::mat4_cast(rotation);
  local[0] *= part.scale.x;
  local[1] *= part.scale.y;
  local[2] *= part.scale.z;
  local[3] = glm::vec4(position, 1.0f);
  model = world * local;
  return true;
}

}  // namespace bd
