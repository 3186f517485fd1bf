/*
 * Converts the text's local `offset` to a world position, including the transform's rotation and
 * scale.
 */
#include "platform/WorldText.h"

#include "platform/Transform.h"

namespace bd {

glm::vec3 WorldText::WorldPosition() const { return GetTransform().TransformPoint(offset); }

}  // namespace bd
