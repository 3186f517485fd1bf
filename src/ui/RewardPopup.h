#pragma once

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"

namespace bd {

/// A popup that pays the level reward: take it at once (`GetReward`, five times the highest
/// vehicle price) or watch a rewarded video for the video reward (`GetVideoReward`, three
/// times that). `Show` builds it up in a chain of tweens: the backdrop fades to black at 0.8,
/// then the panel, the car image, the title, the congratulations text and the button row grow
/// from 0 to 1 with an overshoot, one after the other. Paying hides it at once. The level-up
/// and the welcome-back popups are this component with their own title.
class RewardPopup : public Component {
 public:
  /// Alpha of the shown backdrop.
  static constexpr float kBackdropAlpha = 0.8f;
  /// Sound effect played after a video reward has been paid.
  static constexpr int kRewardSound = 4;

  /// Backdrop behind the popup: clear and letting touches through while hidden, black at
  /// 0.8 and catching touches while shown.
  Ref<Image> baseContainer;
  /// The panel; scale 0 hidden, 1 shown.
  Ref<Image> popupPanel;
  /// The car image; scale 0 hidden, 1 shown.
  Ref<Image> carContainer;
  /// The second text; scale 0 hidden, 1 shown.
  Ref<Text> congratulationsText;
  /// The button row; scale 0 hidden, 1 shown.
  Ref<RectTransform> buttonsContainer;
  /// Takes the reward.
  Ref<Button> takeMoneyButton;
  /// Shows the reward ("$" and the amount).
  Ref<Text> takeMoneyText;
  /// Watches a rewarded video for the video reward.
  Ref<Button> rewardVideoButton;
  /// Shows the video reward.
  Ref<Text> rewardVideoText;
  /// Optional: a canvas group over the whole popup that lets touches through and gates its
  /// buttons while the popup is hidden. Scale 0 shrinks a widget to a single point, which
  /// would still take a press landing exactly on it.
  Ref<CanvasGroup> touchGuard;
  /// Seconds of the backdrop fade.
  float baseContainerAppearTime = 0.25f;
  /// Seconds of each of the five scale steps.
  float popupPanelAppearTime = 0.2f;
  // Run statistics for reports, whoever pressed: plain rewards taken and video rewards paid.
  int64_t rewardsTaken = 0;
  int64_t videoRewardsPaid = 0;

  /// Starts the show chain; a second start while one runs is not prevented.
  void Show();
  /// Hides the popup at once: the build-up stops, the backdrop is clear and lets touches
  /// through, every scale is 0.
  void Hide();
  /// The fully shown look at once, without tweens and without filling any text (preview).
  void EditorShow();
  /// The click action of `takeMoneyButton`: hides, then pays the level reward read now.
  void GetReward();
  /// The click action of `rewardVideoButton`: asks the publisher's kit for a rewarded video
  /// and, once it was watched, hides, pays the video reward read then and plays sound 4.
  /// Nothing without the kit, and nothing on a failed video (the popup stays open).
  void GetVideoReward();

  // The show steps, in chain order; each starts the next when its tween completes.
  void ShowBaseContainer();
  void ShowPopupPanel();
  void ShowCarContainer();
  void ShowLevelText();
  void ShowCongratulationsText();
  void ShowButtons();

  /// The title widget (the level text or the welcome-back text).
  virtual Text* TitleText() const = 0;
  /// True while the backdrop catches touches (from the chain's start until a payout).
  bool IsShown() const;
  /// Seconds the whole build-up takes: the fade and the five scale steps.
  float BuildUpSeconds() const { return baseContainerAppearTime + 5.0f * popupPanelAppearTime; }

  void Awake() override;

 protected:
  /// Fills the title just before it grows; the default keeps the text set in the scene.
  virtual void FillTitle() {}

 private:
  // Grows `target` to scale 1 with an overshoot, then runs `next` (may be null).
  void GrowThen(Component* target, void (RewardPopup::*next)());
  // Cancels the build-up's tweens, so that none of them grows a widget of the hidden popup.
  void StopChain();
  static void SetScale(Component* target, float scale);
  void SetTouchable(bool touchable);
};

}  // namespace bd
