#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

/// The root of a UI tree. Layout happens in canvas units on a portrait reference resolution
/// of 1080 x 1920; the canvas scales that to the screen by blending the width ratio and the
/// height ratio geometrically: scale = 2^lerp(log2(screen.x / ref.x), log2(screen.y / ref.y), m)
/// with m = `matchWidthOrHeight` (0 follows the width, 1 the height, 0.5 by default).
/// Screen and canvas points both have their origin at the bottom-left, Y up.
class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;

  /// 0 matches the width, 1 the height; values outside [0, 1] are clamped.
  float matchWidthOrHeight = 0.5f;
  /// Canvases with a higher order draw above and catch touches first.
  int sortingOrder = 0;

  /// Screen size in pixels (the window's drawable size); non-positive or non-finite sizes
  /// are logged and ignored.
  void SetScreenSize(glm::vec2 pixels);
  glm::vec2 ScreenSize() const { return screenSize; }
  /// The reference size the layout is designed for (1080 x 1920 by default).
  glm::vec2 ReferenceResolution() const { return referenceResolution; }
  /// Same checks as `SetScreenSize`.
  void SetReferenceResolution(glm::vec2 size);

  /// The canvas on the object or on its nearest ancestor that has one, or nullptr.
  static const Canvas* Above(const GameObject& object);

  /// Screen pixels per canvas unit.
  float ScaleFactor() const;
  /// The canvas size in canvas units: the screen size divided by the scale factor.
  glm::vec2 CanvasSize() const { return screenSize / ScaleFactor(); }
  /// The whole canvas, from (0, 0) to `CanvasSize()`.
  Rect GetRect() const { return Rect{{0.0f, 0.0f}, CanvasSize()}; }
  /// A screen point (pixels) in canvas units.
  glm::vec2 ScreenToCanvas(glm::vec2 screen) const { return screen / ScaleFactor(); }
  /// A canvas point in screen pixels.
  glm::vec2 CanvasToScreen(glm::vec2 point) const { return point * ScaleFactor(); }

 private:
  glm::vec2 referenceResolution{kReferenceWidth, kReferenceHeight};
  glm::vec2 screenSize{kReferenceWidth, kReferenceHeight};
};

}  // namespace bd
