#pragma once

#include "engine/scene/Component.h"

namespace bd {

/// Stacks the active children of its object from the top down, each as tall as its own
/// `sizeDelta.y` and as wide as this rect minus the side padding, and makes its own rect
/// as tall as the stack (so a scroll view knows how far its content reaches). Children are
/// laid out again every frame and at each `Apply`. Canvas units throughout.
class VerticalLayoutGroup : public Component {
 public:
  /// Room above the first child and below the last one.
  float paddingTop = 0.0f;
  float paddingBottom = 0.0f;
  /// Room left and right of every child.
  float paddingSide = 0.0f;
  /// Room between two children.
  float spacing = 0.0f;

  /// Places the children now and sets this rect's height; nothing without a RectTransform.
  void Apply();

  void Update() override { Apply(); }
};

}  // namespace bd
