#pragma once

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

/// A vertical list that scrolls like a phone list: its object's rect is the viewport and
/// `content` (a child pinned to the viewport's top, pivot at its top) slides up and down in
/// it. A press anywhere on the viewport that moves more than `kDragThreshold` drags the
/// content and cancels the press of the button under the finger (the pointer router does
/// that); a released drag keeps gliding and slows down; content pulled past an end follows
/// the finger less and less and springs back once released. An optional scroll bar shows
/// where the view is and how much more there is; it is hidden when everything fits.
/// Add a RectMask2D to the same object so the content is clipped to the viewport.
/// All distances are canvas units; times are unscaled seconds, so a paused game still scrolls.
class ScrollRect : public Component {
 public:
  /// Canvas units the pointer must travel from the press before the press becomes a drag.
  static constexpr float kDragThreshold = 20.0f;

  /// The list's content: a child of this object, anchored to its top with its pivot at the top.
  Ref<RectTransform> content;
  /// The scroll bar's handle (optional): a child of the track it moves in; its height shows
  /// the share of the content in view. The track is hidden while everything fits.
  Ref<RectTransform> scrollbarHandle;
  /// Whether a released drag keeps gliding.
  bool inertia = true;
  /// Share of the glide speed left after one second, 0..1.
  float decelerationRate = 0.135f;
  /// Seconds content pulled past an end takes to spring back (about).
  float elasticity = 0.1f;

  /// How far the content is scrolled down from its top: 0 shows the top, `MaxScrollOffset()`
  /// the bottom; beyond them while pulled past an end.
  float ScrollOffset() const;
  /// Scrolls to `offset` at once, clamped to 0..`MaxScrollOffset()`, and stops any glide.
  void SetScrollOffset(float offset);
  /// How far the content can scroll: its height minus the viewport's, or 0 when it fits.
  float MaxScrollOffset() const;
  /// The viewport's height.
  float ViewportHeight() const;
  /// Glide speed, canvas units per second (positive scrolls down the list).
  float Velocity() const { return velocity; }
  bool IsDragging() const { return dragging; }

  /// Pointer routing only: a drag starts at the screen point `screen` (pixels).
  void BeginDragInternal(glm::vec2 screen);
  /// Pointer routing only: the dragging pointer is at `screen`.
  void DragInternal(glm::vec2 screen);
  /// Pointer routing only: the drag ended; the content glides on or springs back.
  void EndDragInternal();

  /// Glides, springs back and places the scroll bar.
  void LateUpdate() override;

 private:
  float ToCanvasY(glm::vec2 screen) const;
  void SetOffsetRaw(float offset);
  void PlaceScrollbar();

  bool dragging = false;
  float velocity = 0.0f;
  float dragStartPointer = 0.0f;  // canvas Y of the pointer when the drag began
  float dragStartOffset = 0.0f;
  float lastOffset = 0.0f;  // at the previous frame, for the drag speed
};

}  // namespace bd
