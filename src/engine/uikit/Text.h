#pragma once

#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

/// Where text sits inside its rect.
enum class TextAlignment {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
};

/// A UI label drawn inside its RectTransform.
class Text : public Component {
 public:
  /// UTF-8.
  std::string text;
  /// Glyph height in canvas units.
  float fontSize = 48.0f;
  /// RGBA, each 0..1; the alpha is multiplied by the canvas groups above when drawn.
  glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
  TextAlignment alignment = TextAlignment::Center;
  /// True lets the label catch touches; off by default so labels never block the widgets
  /// under them.
  bool raycastTarget = false;

  /// Replaces the text.
  void SetText(std::string value) { text = std::move(value); }
  const std::string& GetText() const { return text; }
};

}  // namespace bd
