#pragma once

#include "engine/scene/Component.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

/// Clips the widgets below its object to its object's drawn rect: what lies outside is
/// neither drawn nor touched. Masks nest (a child sees the overlap of every mask above it).
/// The object needs a RectTransform; without one the mask clips nothing.
class RectMask2D : public Component {
 public:
  /// The canvas rect this mask lets through (its object's drawn rect), or null when the
  /// mask is disabled or has no rect.
  const RectTransform* ClipRect() const;

  /// Whether the canvas point lies inside every enabled mask at or above `object` (true
  /// without masks). Nested canvases do not stop the walk: a mask clips all below it.
  static bool IsVisibleAt(const GameObject& object, glm::vec2 canvasPoint);
};

}  // namespace bd
