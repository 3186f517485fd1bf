#pragma once

#include "engine/base/Ref.h"
#include "engine/uikit/Text.h"
#include "ui/RewardPopup.h"

namespace bd {

/// The reward popup that greets the player on every launch but the first: at start it
/// builds itself up when "FirstWelcomeBack" is not 0, and otherwise writes 1 there and shows
/// nothing. The title keeps the text set in the scene.
class WelcomeBackPopup : public RewardPopup {
 public:
  /// 0 (or absent) until the first start of the game; 1 afterwards.
  static constexpr const char* kFirstWelcomeBackKey = "FirstWelcomeBack";

  /// The title.
  Ref<Text> welcomeBackText;

  Text* TitleText() const override { return welcomeBackText.Get(); }

  void Start() override;
};

}  // namespace bd
