/*
 * Scrolls content vertically by writing its anchoredPosition.y, which is itself the scroll offset,
 * from 0 to MaxScrollOffset at rest. BeginDragInternal fixes the start of a drag and DragInternal
 * places the content relative to it, with growing resistance past either end. Meanwhile LateUpdate
 * measures the finger's speed; after EndDragInternal it glides on with that speed, or springs
 * content left outside the range back to the nearer end.
 */
#include "engine/uikit/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Canvas.h"

namespace bd {
namespace {

// How far content pulled `overStretch` past an end is drawn: less and less of the pull,
// never more than the viewport.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  // With a viewport of 1000, a pull of 500 shows as about 216: (1 - 1 / 1.275) * 1000.
  return (1.0f - 1.0f / (std::abs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize *
         (overStretch < 0.0f ? -1.0f : 1.0f);
}

// Critically damped spring towards `target`: eases in over about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) and stays between 0 and 1 even for a long frame.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  // Never shoot past the target.
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    speed = 0.0f;
  }
  return result;
}

}  // namespace

float ScrollRect::ViewportHeight() const {
  const RectTransform* viewport = GetGameObject().GetComponent<RectTransform>();
  return viewport != nullptr ? viewport->RectHeight() : 0.0f;
}

float ScrollRect::MaxScrollOffset() const {
  if (!content) return 0.0f;
  return std::max(0.0f, content->RectHeight() - ViewportHeight());
}

float ScrollRect::ScrollOffset() const { return content ? content->anchoredPosition.y : 0.0f; }

void ScrollRect::SetOffsetRaw(float offset) {
  if (content && std::isfinite(offset)) content->anchoredPosition.y = offset;
}

void ScrollRect::SetScrollOffset(float offset) {
  if (!std::isfinite(offset)) return;
  SetOffsetRaw(std::clamp(offset, 0.0f, MaxScrollOffset()));
  velocity = 0.0f;
  lastOffset = ScrollOffset();
  PlaceScrollbar();
}

float ScrollRect::ToCanvasY(glm::vec2 screen) const {
  const Canvas* canvas = GetGameObject().GetComponentInParent<Canvas>();
  return canvas != nullptr ? canvas->ScreenToCanvas(screen).y : screen.y;
}

void ScrollRect::BeginDragInternal(glm::vec2 screen) {
  if (!content) return;
  dragging = true;
  velocity = 0.0f;
  dragStartPointer = ToCanvasY(screen);
  // Every DragInternal measures from this fixed start, so the rubber band is not applied again to
  // its own result each frame.
  dragStartOffset = ScrollOffset();
  lastOffset = dragStartOffset;
}

void ScrollRect::DragInternal(glm::vec2 screen) {
  if (!dragging) return;
  // The finger moving up moves the content up, that is further down the list.
  float offset = dragStartOffset + (ToCanvasY(screen) - dragStartPointer);
  const float maxOffset = MaxScrollOffset();
  if (offset < 0.0f) offset = RubberDelta(offset, ViewportHeight());
  if (offset > maxOffset) offset = maxOffset + RubberDelta(offset - maxOffset, ViewportHeight());
  SetOffsetRaw(offset);
  PlaceScrollbar();
}

void ScrollRect::EndDragInternal() { dragging = false; }

void ScrollRect::LateUpdate() {
  if (!content) return;
  const float dt = GetEngine().GetTime().UnscaledDeltaTime();
  float offset = ScrollOffset();
  // The newest speed weighs dt * 10: a fifth at 0.02 s, all of it from 0.1 s up.
  if (dragging) {
    // The speed of the finger, smoothed over a few frames, becomes the glide at release.
    if (dt > 0.0f) velocity = std::lerp(velocity, (offset - lastOffset) / dt, std::min(1.0f, dt * 10.0f));
  } else if (dt > 0.0f) {
    const float maxOffset = MaxScrollOffset();
    const float bound = std::clamp(offset, 0.0f, maxOffset);
    // Being out of range takes precedence over gliding; the spring starts with the glide's
    // velocity, so the motion turns round smoothly.
    if (offset != bound) {
      offset = SmoothDamp(offset, bound, velocity, elasticity, dt);
      if (std::abs(offset - bound) < 0.5f) {
        offset = bound;
        velocity = 0.0f;
      }
    } else if (inertia && velocity != 0.0f) {
      // decelerationRate is the share of speed kept after one second, whatever the frame rate:
      // 0.25 leaves half after 0.5 s.
      velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
      if (std::abs(velocity) < 1.0f) velocity = 0.0f;
      // Not clamped here: a glide may run past an end, and the next frame's spring brings it back.
      offset += velocity * dt;
    } else {
      velocity = 0.0f;
    }
    SetOffsetRaw(offset);
  }
  lastOffset = ScrollOffset();
  PlaceScrollbar();
}

void ScrollRect::PlaceScrollbar() {
  if (!scrollbarHandle) return;
  Transform* trackTransform = scrollbarHandle->GetTransform().Parent();
  const float maxOffset = MaxScrollOffset();
  // Must come before the return below, or the track would stay visible once the content fits.
  if (trackTransform != nullptr) trackTransform->Owner().SetActive(maxOffset > 0.5f);
  if (maxOffset <= 0.5f || !content) return;
  const float trackHeight = scrollbarHandle->ParentRect().Height();
  const float share = std::clamp(ViewportHeight() / std::max(content->RectHeight(), 1.0f), 0.08f, 1.0f);
  // Clamped so the handle stays on its track while the content is pulled past an end.
  const float fraction = std::clamp(ScrollOffset() / maxOffset, 0.0f, 1.0f);
  const float handleHeight = trackHeight * share;
  scrollbarHandle->anchorMin = glm::vec2(0.0f, 1.0f);
  scrollbarHandle->anchorMax = glm::vec2(1.0f, 1.0f);
  scrollbarHandle->pivot = glm::vec2(0.5f, 1.0f);
  scrollbarHandle->sizeDelta = glm::vec2(0.0f, handleHeight);
  // The handle hangs from the track's top and Y points up, hence the minus: track 400, handle 100,
  // halfway gives -150.
  scrollbarHandle->anchoredPosition = glm::vec2(0.0f, -(trackHeight - handleHeight) * fraction);
}

}  // namespace bd
