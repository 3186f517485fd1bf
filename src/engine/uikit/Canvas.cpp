/*
 * Stores a screen size and a reference resolution, derives a scale factor from the two, and finds
 * the nearest canvas for an object.
 */
#include "engine/uikit/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace bd {

namespace {

// `ScaleFactor` divides these sizes and takes logarithms, so zero, negative and non-finite values
// must be kept out.
bool ValidSize(glm::vec2 size) {
  return std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.0f && size.y > 0.0f;
}

}  // namespace

void Canvas::SetScreenSize(glm::vec2 pixels) {
  if (!ValidSize(pixels)) {
    Log::Warning("UI: screen size {} x {} ignored, keeping {} x {}", pixels.x, pixels.y, screenSize.x,
                 screenSize.y);
    return;
  }
  screenSize = pixels;
}

void Canvas::SetReferenceResolution(glm::vec2 size) {
  if (!ValidSize(size)) {
    Log::Warning("UI: reference resolution {} x {} ignored, keeping {} x {}", size.x, size.y,
                 referenceResolution.x, referenceResolution.y);
    return;
  }
  referenceResolution = size;
}

// Starts at the object itself, so its own canvas wins over one on a parent.
const Canvas* Canvas::Above(const GameObject& object) {
  for (const Transform* at = &object.GetTransform(); at != nullptr; at = at->Parent())
    if (const Canvas* canvas = at->Owner().GetComponent<Canvas>()) return canvas;
  return nullptr;
}

// Blends the two ratios as logarithms: ratios 2 and 1 with a match of 0.5 give about 1.41, not
// 1.5.
float Canvas::ScaleFactor() const {
  const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.5f;
  const float logWidth = std::log2(screenSize.x / referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / referenceResolution.y);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace bd
