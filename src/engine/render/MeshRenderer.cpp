/*
 * Stores texture offsets by name and turns away non-finite ones, leaving any earlier offset in
 * place.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/base/Log.h"

namespace bd {

void Material::SetTextureOffset(std::string_view name, glm::vec2 offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
    Log::Warning("RENDER: texture offset ({}, {}) for '{}' ignored", offset.x, offset.y, name);
    return;
  }
  auto found = offsets.find(name);
  if (found != offsets.end()) {
    found->second = offset;
  } else {
    // The map compares keys with string views directly, so a string is built only for a new name.
    offsets.emplace(std::string(name), offset);
  }
}

glm::vec2 Material::GetTextureOffset(std::string_view name) const {
  auto found = offsets.find(name);
  return found != offsets.end() ? found->second : glm::vec2(0.0f);
}

}  // namespace bd
