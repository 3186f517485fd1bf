/*
 * Builds tweens that each animate one UI property. A getter and setter for the property go into a
 * track with the end value, and the `TweenManager` gets the track with the target's address and
 * the duration.
 */
#include "engine/uikit/UiTweens.h"

#include "engine/base/Ref.h"
#include "engine/scene/PropertyTrack.h"
#include "engine/scene/TweenManager.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

Tween& UiTweens::MoveAnchored(TweenManager& tweens, RectTransform& target, glm::vec2 to, float duration) {
  // The closures copy this `Ref` instead of capturing `target` by reference, since they can run
  // after the function has returned.
  Ref<RectTransform> rect(target);
  return tweens.Add(
      &target,
      MakePropertyTrack(
          to, [rect] { return rect->anchoredPosition; }, [rect](glm::vec2 v) { rect->anchoredPosition = v; }),
      duration);
}

Tween& UiTweens::Fade(TweenManager& tweens, CanvasGroup& target, float to, float duration) {
  Ref<CanvasGroup> group(target);
  return tweens.Add(&target,
                    MakePropertyTrack(
                        to, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }),
                    duration);
}

// Only the alpha channel is written, so red, green and blue can change while the fade runs.
Tween& UiTweens::Fade(TweenManager& tweens, Image& target, float to, float duration) {
  Ref<Image> image(target);
  return tweens.Add(&target,
                    MakePropertyTrack(
                        to, [image] { return image->color.a; }, [image](float a) { image->color.a = a; }),
                    duration);
}

}  // namespace bd
