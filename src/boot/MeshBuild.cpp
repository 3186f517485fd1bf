/*
 * Creates a coloured mesh object under a parent. It adds no collider, so callers that need
 * collisions add their own, and the returned renderer allows further material changes.
 */
#include "boot/MeshBuild.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {

MeshRenderer& AddMeshChild(Scene& scene, GameObject& parent, const char* name, MeshKind kind,
                           glm::vec3 position, glm::vec3 scale, glm::vec4 color) {
  GameObject& object = scene.CreateObject(name, &parent);
  object.GetTransform().localPosition = position;
  object.GetTransform().localScale = scale;
  auto& mesh = object.AddComponent<MeshRenderer>();
  mesh.mesh = kind;
  mesh.SetColor(color);
  return mesh;
}

}  // namespace bd
