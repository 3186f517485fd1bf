/*
 * Moves the view between treadmills by changing one index and telling the rest of the game about
 * it. Both arrow callbacks check the range, change the index and end in AfterMove, which refreshes
 * the arrows before it raises the event. UpdateCoinTexts is separate and just copies the wallet's
 * balance to the texts.
 */
#include "ui/GameUI.h"

#include "actions/SoundManager.h"
#include "core/AmountNotation.h"
#include "core/EventArgs.h"
#include "core/MoneyManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace bd {

void GameUI::Start() {
  if (PublisherKit* kit = GetEngine().Kit()) {
    // Every run is reported as starting at level 0, whatever the stored level.
    kit->ReportGameStarted(0);
    kit->SetInterstitialInterval(kInterstitialIntervalSeconds);
  }
  // The click actions keep a Ref and resolve it at each click, so they do nothing once it yields
  // null.
  Ref<GameUI> self(this);
  if (Button* next = nextTreadmillButton.Get())
    next->onClick.Add([self] {
      if (GameUI* ui = self.Get()) ui->NextTreadmillButtonClickedCallback();
    });
  if (Button* previous = previousTreadmillButton.Get())
    previous->onClick.Add([self] {
      if (GameUI* ui = self.Get()) ui->PreviousTreadmillButtonClickedCallback();
    });
  // Sets the arrows for the starting index; at 0 the left one is disabled.
  ConfigureTreadmillButtons();
}

void GameUI::ConfigureTreadmillButtons() {
  if (Button* next = nextTreadmillButton.Get())
    next->SetInteractable(currentTreadmillButtonIndex < kLastTreadmillIndex);
  if (Button* previous = previousTreadmillButton.Get())
    previous->SetInteractable(currentTreadmillButtonIndex > 0);
}

void GameUI::UpdateCoinTexts() {
  MoneyManager* wallet = MoneyManager::instance.Get();
  if (wallet == nullptr) return;
  // Formatted once so that all the texts get the same string.
  const std::string balance = FormatBigAmount(wallet->GetCoins());
  for (const Ref<Text>& coinText : coinTexts) {
    Text* text = coinText.Get();
    if (text == nullptr) continue;
    text->SetText(balance);
    text->GetTransform().localScale = glm::vec3(1.0f);
  }
}

void GameUI::NextTreadmillButtonClickedCallback() {
  // The disabled arrow keeps the index in range; this also holds for a direct call.
  if (currentTreadmillButtonIndex >= kLastTreadmillIndex) return;
  currentTreadmillButtonIndex += 1;
  AfterMove(nextTreadmillButtonClickedEvent);
}

void GameUI::PreviousTreadmillButtonClickedCallback() {
  if (currentTreadmillButtonIndex <= 0) return;
  currentTreadmillButtonIndex -= 1;
  AfterMove(previousTreadmillButtonClickedEvent);
}

void GameUI::AfterMove(GameEvent* moveEvent) {
  ConfigureTreadmillButtons();
  if (moveEvent != nullptr) {
    // The arguments live on the stack and end with this block, so a listener must copy the index
    // rather than keep the pointer.
    TypeArgs<int32_t> args(currentTreadmillButtonIndex);
    moveEvent->RaiseEvent(&args);
  }
  if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlaySoundByIndex(kNavigationSound);
  // Shown only when the kit's interval has passed; nothing to do when it closes.
  if (PublisherKit* kit = GetEngine().Kit()) kit->ShowInterstitial();
}

}  // namespace bd
