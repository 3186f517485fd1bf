/*
 * Clamps the fill share; NaN, which std::clamp would pass through, changes nothing.
 */
#include "engine/uikit/Image.h"

#include <algorithm>
#include <cmath>

namespace bd {

void Image::SetFillAmount(float amount) {
  if (std::isnan(amount)) return;
  fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace bd
