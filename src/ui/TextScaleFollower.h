#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/Text.h"

namespace bd {

/// Keeps a label's glyph size in step with the local scales of its widget and the widgets
/// above it (up to the canvas), so a label grows and shrinks with a scale tween like the
/// panel it sits on, and draws nothing at scale 0. The renderer lays text out at its font
/// size whatever the scale, so labels of the popups carry this. With `shrinkToFit` a long
/// one-line text (a big amount) is also made smaller until it fits its rect's width, by an
/// estimate of the glyph widths. Runs after the tweens.
class TextScaleFollower : public Component {
 public:
  /// The label; its font size at wake-up is the size at scale 1.
  Ref<Text> text;
  /// Glyph height at scale 1, canvas units; taken from `text` at wake-up.
  float baseFontSize = 0.0f;
  /// Shrinks the glyphs of a text too long for the rect's width.
  bool shrinkToFit = false;
  /// Estimated advance of one character, as a share of the font size (bold digits).
  static constexpr float kAdvanceShare = 0.58f;

  /// The product of the horizontal local scales from this object up to its canvas.
  float CombinedScale() const;
  /// The font size at scale 1: `baseFontSize`, made smaller to fit with `shrinkToFit`.
  float FittedFontSize() const;

  void Awake() override;
  void LateUpdate() override;
};

}  // namespace bd
