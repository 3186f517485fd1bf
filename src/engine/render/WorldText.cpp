/*
 * Resolves a label's world position by passing its local offset through the Transform.
 */
#include "engine/render/WorldText.h"

#include "engine/scene/Transform.h"

namespace bd {

glm::vec3 WorldText::WorldPosition() const { return GetTransform().TransformPoint(offset); }

}  // namespace bd
