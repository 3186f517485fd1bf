/*
 * Runs a popup whose parts appear one after another and which pays one of two rewards. Show fades
 * in the backdrop, and each finished tween starts the next step: panel, car, title,
 * congratulations, buttons. Hide stops that chain from any point and returns everything to the
 * starting state. The backdrop's raycastTarget doubles as the shown flag. The reward amounts come
 * from LevelManager and are paid into MoneyManager.
 */
#include "ui/RewardPopup.h"

#include <cassert>
#include <string>

#include "actions/SoundManager.h"
#include "core/AmountNotation.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/base/Ease.h"
#include "engine/base/PublisherKit.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TweenManager.h"
#include "engine/uikit/UiTweens.h"

namespace bd {

namespace {

std::string DollarText(const BigAmount& amount) { return "$" + FormatBigAmount(amount); }

// The assert stops debug builds; with asserts compiled out this can return null, so callers test
// the result.
LevelManager* Levels() {
  LevelManager* levels = LevelManager::instance.Get();
  assert(levels != nullptr && "RewardPopup: no LevelManager in the scene");
  return levels;
}

void Pay(const BigAmount& amount) {
  MoneyManager* wallet = MoneyManager::instance.Get();
  assert(wallet != nullptr && "RewardPopup: no MoneyManager in the scene");
  if (wallet != nullptr) wallet->IncreaseCoins(amount);
}

}  // namespace

void RewardPopup::Awake() {
  // Hiding first puts the parts at scale 0, the state the show chain grows from.
  Hide();
  if (Button* button = takeMoneyButton.Get())
    button->onClick.Add([self = Ref<RewardPopup>(this)] {
      if (RewardPopup* popup = self.Get()) popup->GetReward();
    });
  if (Button* button = rewardVideoButton.Get())
    button->onClick.Add([self = Ref<RewardPopup>(this)] {
      if (RewardPopup* popup = self.Get()) popup->GetVideoReward();
    });
}

void RewardPopup::Show() { ShowBaseContainer(); }

void RewardPopup::Hide() {
  // A chain left running would grow the hidden widgets back, and at the next showing the
  // buttons would be there, pressable, before the last step.
  StopChain();
  SetTouchable(false);
  if (Image* backdrop = baseContainer.Get()) {
    // This is also what makes IsShown false, so other code sees the popup as closed at once.
    backdrop->raycastTarget = false;
    backdrop->color = glm::vec4(0.0f);
  }
  SetScale(popupPanel.Get(), 0.0f);
  SetScale(carContainer.Get(), 0.0f);
  SetScale(TitleText(), 0.0f);
  SetScale(congratulationsText.Get(), 0.0f);
  SetScale(buttonsContainer.Get(), 0.0f);
}

// Sets the finished look directly, without tweens, and does not fill the title or the amounts.
void RewardPopup::EditorShow() {
  SetTouchable(true);
  if (Image* backdrop = baseContainer.Get()) {
    backdrop->raycastTarget = true;
    backdrop->color = glm::vec4(0.0f, 0.0f, 0.0f, kBackdropAlpha);
  }
  SetScale(popupPanel.Get(), 1.0f);
  SetScale(carContainer.Get(), 1.0f);
  SetScale(TitleText(), 1.0f);
  SetScale(congratulationsText.Get(), 1.0f);
  SetScale(buttonsContainer.Get(), 1.0f);
}

bool RewardPopup::IsShown() const {
  const Image* backdrop = baseContainer.Get();
  return backdrop != nullptr && backdrop->raycastTarget;
}

void RewardPopup::ShowBaseContainer() {
  Image* backdrop = baseContainer.Get();
  assert(backdrop != nullptr && "RewardPopup: baseContainer is not set");
  if (backdrop == nullptr) return;
  // Touches are taken from the first frame of the fade, while the buttons are still at scale 0 and
  // come last in the chain.
  SetTouchable(true);
  backdrop->raycastTarget = true;
  // Only the backdrop's own alpha moves; it stays black and its children keep theirs.
  backdrop->color = glm::vec4(0.0f, 0.0f, 0.0f, backdrop->color.a);
  UiTweens::Fade(GetEngine().Tweens(), *backdrop, kBackdropAlpha, baseContainerAppearTime)
      .SetEase(Ease::Linear)
      .OnComplete([self = Ref<RewardPopup>(this)] {
        if (RewardPopup* popup = self.Get()) popup->ShowPopupPanel();
      });
}

void RewardPopup::ShowPopupPanel() { GrowThen(popupPanel.Get(), &RewardPopup::ShowCarContainer); }

void RewardPopup::ShowCarContainer() { GrowThen(carContainer.Get(), &RewardPopup::ShowLevelText); }

void RewardPopup::ShowLevelText() {
  // Called before the growth starts, so the old title is not seen growing in.
  FillTitle();
  GrowThen(TitleText(), &RewardPopup::ShowCongratulationsText);
}

void RewardPopup::ShowCongratulationsText() {
  GrowThen(congratulationsText.Get(), &RewardPopup::ShowButtons);
}

void RewardPopup::ShowButtons() {
  // The amounts are read at this last step, and the payment methods ask LevelManager again instead
  // of using the text.
  if (LevelManager* levels = Levels()) {
    if (Text* text = takeMoneyText.Get()) text->SetText(DollarText(levels->GetLevelReward()));
    if (Text* text = rewardVideoText.Get()) text->SetText(DollarText(levels->GetLevelVideoReward()));
  }
  GrowThen(buttonsContainer.Get(), nullptr);
}

void RewardPopup::GetReward() {
  // Hiding comes before paying, so the running chain is stopped and touches are blocked by the
  // time the wallet changes.
  Hide();
  ++rewardsTaken;
  if (LevelManager* levels = Levels()) Pay(levels->GetLevelReward());
}

void RewardPopup::GetVideoReward() {
  PublisherKit* kit = GetEngine().Kit();
  if (kit == nullptr) return;  // without the kit only the plain reward can be taken
  // The result may arrive later, so the callback holds a Ref and checks it. The popup stays open
  // until a success is reported.
  kit->ShowRewardedVideo([self = Ref<RewardPopup>(this)](bool success) {
    RewardPopup* popup = self.Get();
    if (!success || popup == nullptr) return;  // a failed video leaves both choices open
    popup->Hide();
    ++popup->videoRewardsPaid;
    if (LevelManager* levels = Levels()) Pay(levels->GetLevelVideoReward());
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlaySoundByIndex(kRewardSound);
  });
}

// Grows one widget to full size and then calls `next`, a member function pointer; null ends the
// chain. OutBack goes a little past scale 1 before settling. If a widget is missing and asserts
// are off, the chain stops here and the later steps do not run.
void RewardPopup::GrowThen(Component* target, void (RewardPopup::*next)()) {
  assert(target != nullptr && "RewardPopup: a widget of the show chain is not set");
  if (target == nullptr) return;
  Tween& grow = GetEngine()
                    .Tweens()
                    .Scale(target->GetGameObject(), glm::vec3(1.0f), popupPanelAppearTime)
                    .SetEase(Ease::OutBack);
  if (next != nullptr)
    grow.OnComplete([self = Ref<RewardPopup>(this), next] {
      if (RewardPopup* popup = self.Get()) (popup->*next)();
    });
}

// The fade is bound to the Image and the growths to GameObjects, so the two kinds are cancelled by
// different targets. A new animated widget has to be added here, or Hide would leave its tween
// running.
void RewardPopup::StopChain() {
  TweenManager& tweens = GetEngine().Tweens();
  if (Image* backdrop = baseContainer.Get()) tweens.CancelTarget(*backdrop);
  const Component* widgets[] = {popupPanel.Get(), carContainer.Get(), TitleText(), congratulationsText.Get(),
                                buttonsContainer.Get()};
  for (const Component* widget : widgets)
    if (widget != nullptr) tweens.CancelTarget(widget->GetGameObject());
}

void RewardPopup::SetTouchable(bool touchable) {
  if (CanvasGroup* group = touchGuard.Get()) {
    group->interactable = touchable;
    group->blocksRaycasts = touchable;
  }
}

// Accepts null, so Hide and EditorShow work with widgets left unset.
void RewardPopup::SetScale(Component* target, float scale) {
  if (target != nullptr) target->GetTransform().localScale = glm::vec3(scale);
}

}  // namespace bd
