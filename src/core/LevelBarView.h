#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace bd {

/// The display of the level bar, told what to show by `LevelManager`. The level bar of
/// the screens implements it; keeping it abstract here lets the economy stay below the UI.
class LevelBarView : public Component {
 public:
  /// Shows `level` (counted from 0) and the bar fill `progressionPercent` (0..1).
  virtual void UpdateUI(int32_t level, float progressionPercent) = 0;
};

}  // namespace bd
