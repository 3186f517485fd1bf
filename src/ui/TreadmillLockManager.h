#pragma once

#include "core/EventArgs.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Text.h"

namespace bd {

/// Shows a lock panel over a treadmill the player's level does not open yet, with the level
/// that opens it. Treadmill i opens once the displayed level (stored level + 1) reaches
/// 10 × i. Only a move event re-evaluates the panel: a level-up while a locked treadmill is
/// in view leaves it shown until the next move.
class TreadmillLockManager : public Component {
 public:
  /// Displayed levels between two treadmills opening.
  static constexpr int kLevelsPerTreadmill = 10;

  /// Shown over a treadmill that is not open yet; hidden in the scene at start.
  Ref<GameObject> lockPanel;
  /// "Level N": the displayed level at which the treadmill in view opens.
  Ref<Text> lockText;

  /// Answers both move events; `args` holds the new treadmill index. Without a published
  /// level manager the level counts as 0.
  void NavigationArrowClickedCallback(const TypeArgs<int32_t>& args);

  /// Whether treadmill `index` is still locked at stored level `level`.
  static bool IsLocked(int32_t index, int32_t level);
};

}  // namespace bd
