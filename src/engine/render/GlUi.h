#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlFont.h"
#include "engine/render/GlQuadBatch.h"
#include "engine/uikit/Text.h"

namespace bd {

class Canvas;
class GameObject;

/// Turns a canvas's widget tree into quads: images as rounded panels and buttons (with their
/// pressed and disabled looks), sliders, and text, in sibling order, faded by canvas groups
/// and clipped by rect masks (quads wholly outside a mask are left out). Inactive objects and
/// disabled widgets are skipped.
class GlUi {
 public:
  GlUi(GlFont* font, std::vector<QuadInstance>& out) : font(font), out(out) {}

  /// Appends the quads of `canvas` and everything below it; sizes are the canvas's units
  /// times its scale factor, in framebuffer pixels.
  void AddCanvas(const Canvas& canvas);

  /// Appends the glyphs of `layout` (baked pixels) scaled by `scale` with the block's top-left
  /// at `origin`, each line placed by `alignX` (0 left, 0.5 centre, 1 right) within `boxWidth`.
  static void AppendGlyphs(const TextLayout& layout, glm::vec2 origin, float scale, float boxWidth,
                           float alignX, const QuadInstance& style, glm::vec4 anchor,
                           std::vector<QuadInstance>& out);

 private:
  void AddObject(const GameObject& object, float parentAlpha, float scale, glm::vec2 canvasSize,
                 glm::vec4 clip);
  // Gives the quads from `first` on the clip rect, dropping those wholly outside it.
  void ClipFrom(size_t first, glm::vec4 clip);
  void AddImage(const GameObject& object, float alpha, float scale, glm::vec2 canvasSize);
  void AddSliderFill(const GameObject& object, float alpha, float scale);
  void AddText(const GameObject& object, const Text& text, float alpha, float scale);

  GlFont* font;  // null: text is not drawn
  std::vector<QuadInstance>& out;
  TextLayout layout;
};

}  // namespace bd
