#pragma once

#include <glm/glm.hpp>

#include "engine/render/MeshRenderer.h"

namespace bd {

class GameObject;
class Scene;

/// Adds a child object of `parent` that draws `kind` in `color`, placed and scaled in the
/// parent's space: one visible part of a code-built model.
MeshRenderer& AddMeshChild(Scene& scene, GameObject& parent, const char* name, MeshKind kind,
                           glm::vec3 position, glm::vec3 scale, glm::vec4 color);

}  // namespace bd
