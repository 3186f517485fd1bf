#pragma once

#include <string_view>

namespace bd {

/// Easing curves: how a tween's fraction of elapsed time maps to its fraction of the way.
/// Every tween starts out Linear. The Back and Elastic curves overshoot past 0 or 1 in the
/// middle; every curve still starts at exactly 0 and ends at exactly 1.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// The eased fraction at time fraction `t`; `t` is clamped to [0, 1] (NaN reads as 0).
float EaseAt(Ease ease, float t);

/// A short name for logs ("OutBack").
std::string_view EaseName(Ease ease);

}  // namespace bd
