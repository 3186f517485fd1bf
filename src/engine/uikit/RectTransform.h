#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

class Canvas;

/// An axis-aligned rectangle in canvas units (origin bottom-left, Y up).
struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  /// Edges included.
  bool Contains(glm::vec2 point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
  }
  bool operator==(const Rect&) const = default;
};

/// The layout of a UI widget inside its parent's rect: anchors as fractions of the parent
/// (min = max pins a point, min != max stretches), a pivot as a fraction of its own rect,
/// the pivot's offset from the anchors and the size beyond the anchors' span, all in canvas
/// units. The parent rect is that of the nearest ancestor with a RectTransform or a Canvas.
/// Layout ignores the Transform; its local scale applies only to what is drawn and hit.
class RectTransform : public Component {
 public:
  /// Lower-left anchor as a fraction of the parent rect.
  glm::vec2 anchorMin{0.5f};
  /// Upper-right anchor as a fraction of the parent rect.
  glm::vec2 anchorMax{0.5f};
  /// The point the rect is placed and scaled about, as a fraction of its own size.
  glm::vec2 pivot{0.5f};
  /// The pivot's offset from its anchor reference point, canvas units.
  glm::vec2 anchoredPosition{0.0f};
  /// Size minus the span of the anchors, canvas units (the size itself for pinned anchors).
  glm::vec2 sizeDelta{100.0f};

  /// The layout rect in canvas units.
  Rect GetRect() const;
  float RectWidth() const { return GetRect().Width(); }
  float RectHeight() const { return GetRect().Height(); }
  /// The rect as drawn: scaled by the local scale of this and every ancestor rect about its pivot.
  Rect GetDrawnRect() const;
  /// True when the canvas point lies on the drawn rect (edges included).
  bool ContainsCanvasPoint(glm::vec2 point) const;

  /// Anchors and offsets that make the rect fill its parent exactly.
  void StretchToParent();

  /// The rect of the parent layout: the nearest ancestor with a Canvas or a RectTransform,
  /// or the reference canvas (1080 x 1920) when there is none.
  Rect ParentRect() const;
  /// The rect a child with these values would get inside `parent`.
  static Rect Layout(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                     glm::vec2 anchoredPosition, glm::vec2 sizeDelta);

 private:
  // Levels of nested rects worked out in one pass; deeper layouts go level by level.
  static constexpr int kChainCapacity = 32;
  // What lays this rect out: the nearest ancestor with a Canvas (`canvas`) or else with a
  // RectTransform (`rect`); both null when there is none.
  struct Above {
    const RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
  };
  Above FindAbove() const;
  // The nearest ancestor rect (not crossing a Canvas), or null.
  const RectTransform* ParentRectTransform() const;
  // Fills `chain` with this rect and its ancestor rects up to the canvas and `layouts` with
  // each one's layout rect; returns how many, or 0 when there are more than `capacity`.
  int LayoutChain(const RectTransform** chain, Rect* layouts, int capacity) const;
  // `drawn` scaled by `r`'s local scale about its pivot in its layout rect `layout`.
  static Rect ScaleAbout(const Rect& drawn, const Rect& layout, const RectTransform& r);
};

}  // namespace bd
