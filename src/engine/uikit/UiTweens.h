#pragma once

#include <glm/glm.hpp>

namespace bd {

class CanvasGroup;
class Image;
class RectTransform;
class Tween;
class TweenManager;

/// Tweens of UI properties. They run in `tweens` like any other tween (see `TweenManager`):
/// the returned tween takes the same builder calls, and the target is weak.
class UiTweens {
 public:
  /// A rect's anchored position (canvas units) to `to` over `duration` seconds.
  static Tween& MoveAnchored(TweenManager& tweens, RectTransform& target, glm::vec2 to, float duration);
  /// A canvas group's alpha to `to` (0..1).
  static Tween& Fade(TweenManager& tweens, CanvasGroup& target, float to, float duration);
  /// The alpha of an image's colour to `to` (0..1); children are not touched.
  static Tween& Fade(TweenManager& tweens, Image& target, float to, float duration);
};

}  // namespace bd
