/*
 * Walks the tree under each drawn highlight and adds an enlarged copy of the drawable meshes it
 * finds to the outline buckets. World matrices are built on the way down, parent times local, and
 * the parts of a mesh group get theirs from the group. An entry carries just the matrix, the
 * profile's colour and a uv transform that changes nothing.
 */
#include "engine/render/GlOutlineShells.h"

#include "engine/render/MeshGroup.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace bd {
namespace {

// Grows the mesh by `width` world units on every side: each axis scaled about the mesh's own
// centre, so the shell stays closed around convex meshes and follows any scale.
glm::mat4 OutlineShell(const glm::mat4& model, float width) {
  glm::mat4 shell = model;
  for (int axis = 0; axis < 3; ++axis) {
    const float length = glm::length(glm::vec3(model[axis]));
    // The width is added at both ends: an axis of length 2 with width 0.05 is scaled by 1.05 to
    // 2.1. An axis of almost zero length stays as it is, which avoids dividing by it.
    if (length > 1e-6f) shell[axis] *= 1.0f + 2.0f * width / length;
  }
  return shell;
}

void AddOutlineShells(const Transform& transform, const glm::mat4& parent, const HighlightProfile& look,
                      MeshBuckets& buckets) {
  const GameObject& object = transform.Owner();
  // Returning here also skips the children, so an inactive object hides the outlines of its whole
  // subtree.
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  const glm::mat4 world = parent * transform.LocalMatrix();
  for (const MeshRenderer* mesh : object.GetComponents<MeshRenderer>()) {
    if (!mesh->IsDrawn() || mesh->mesh == MeshKind::Plane || !(mesh->GetMaterial().color.a > 0.0f)) continue;
    buckets.outlines[static_cast<size_t>(mesh->mesh)].push_back(
        {OutlineShell(world, look.width), look.color, glm::vec4(1.0f, 1.0f, 0.0f, 0.0f)});
  }
  for (const MeshGroup* group : object.GetComponents<MeshGroup>()) {
    if (!group->IsDrawn()) continue;
    glm::mat4 model;
    for (const MeshPart& part : group->parts)
      if (part.mesh != MeshKind::Plane && part.color.a > 0.0f && group->PartMatrix(part, world, model))
        buckets.outlines[static_cast<size_t>(part.mesh)].push_back(
            {OutlineShell(model, look.width), look.color, glm::vec4(1.0f, 1.0f, 0.0f, 0.0f)});
  }
  for (const Transform* child : transform.Children()) AddOutlineShells(*child, world, look, buckets);
}

}  // namespace

void GlOutlineShells::Collect(const Scene& scene, MeshBuckets& buckets) {
  for (const OutlineHighlight* effect : OutlineHighlight::DrawnIn(scene)) {
    const Transform& root = effect->GetTransform();
    // AddOutlineShells applies the root's own local matrix, so it has to start from the parent's.
    const glm::mat4 parent = root.Parent() != nullptr ? root.Parent()->LocalToWorld() : glm::mat4(1.0f);
    AddOutlineShells(root, parent, effect->LoadedProfile(), buckets);
  }
}

}  // namespace bd
