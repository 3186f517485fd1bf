#pragma once

#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

/// A small picture drawn left of a world label's text.
enum class WorldTextIcon { None, Coin };

/// A text label placed in the world at the object's Transform (plus `offset`), drawn by the
/// renderer as a flat label turned towards the camera and scaled with the Transform. Data
/// only for now; headless runs ignore it.
class WorldText : public Component {
 public:
  /// UTF-8.
  std::string text;
  /// RGBA, each 0..1.
  glm::vec4 color{1.0f};
  /// Glyph height in world units at scale 1.
  float size = 1.0f;
  /// Shift of the label from the object's position, in the object's local space.
  glm::vec3 offset{0.0f};
  /// Drawn left of the text, as flat and as turned to the camera as the text, a little
  /// shorter than a line.
  WorldTextIcon icon = WorldTextIcon::None;

  void SetText(std::string value) { text = std::move(value); }
  const std::string& GetText() const { return text; }
  /// Where the label is drawn, in world space.
  glm::vec3 WorldPosition() const;
  /// Whether the renderer draws it: non-empty text, enabled and on an active object.
  bool IsDrawn() const { return !text.empty() && IsActiveAndEnabled(); }
};

}  // namespace bd
