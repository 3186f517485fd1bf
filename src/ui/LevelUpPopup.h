#pragma once

#include "engine/base/Ref.h"
#include "engine/uikit/Text.h"
#include "ui/RewardPopup.h"

namespace bd {

/// The reward popup of the level-up: `Show` answers the level-up press. Its title reads
/// "Level N!" with the level of `LevelManager` + 1, read when the title step starts, so a
/// level raised by the press that opened it shows as the new level.
class LevelUpPopup : public RewardPopup {
 public:
  /// The title.
  Ref<Text> levelText;

  Text* TitleText() const override { return levelText.Get(); }

 protected:
  void FillTitle() override;
};

}  // namespace bd
