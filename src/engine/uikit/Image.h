#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

/// How a partly filled image is cut.
enum class ImageFill { None, Horizontal, Vertical, Radial };

/// A coloured rectangle, optionally showing a named sprite, drawn over its RectTransform.
class Image : public Component {
 public:
  /// RGBA, each 0..1; the alpha is multiplied by the canvas groups above when drawn.
  glm::vec4 color{1.0f};
  /// Name of the sprite in the assets; empty draws a plain rectangle.
  std::string sprite;
  /// True lets the image catch touches (as the top-most widget under the pointer).
  bool raycastTarget = true;
  /// Keeps the sprite's aspect ratio inside the rect (letterboxed) instead of stretching it.
  bool preserveAspect = false;
  /// How the fill amount cuts the image; None draws it whole.
  ImageFill fill = ImageFill::None;

  /// Drawn share of the image, 0..1 (only with a fill other than None).
  float FillAmount() const { return fillAmount; }
  /// Clamped to [0, 1]; NaN is ignored.
  void SetFillAmount(float amount);

 private:
  float fillAmount = 1.0f;
};

}  // namespace bd
