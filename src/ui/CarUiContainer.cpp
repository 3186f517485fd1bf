/*
 * Turns the plain numbers handed over by the car shop into the card's texts, picture and button
 * states. Each widget reference is checked before use, so a card that lacks one still fills the
 * rest. The card stores no values of its own: even its unlocked state is read back from the
 * widgets.
 */
#include "ui/CarUiContainer.h"

#include "core/AmountNotation.h"
#include "engine/text/Culture.h"
#include "engine/text/NumberText.h"

namespace bd {
namespace {

void SetText(const Ref<Text>& text, std::string value) {
  if (Text* target = text.Get()) target->SetText(std::move(value));
}

std::string Decimal(int64_t value) { return NumberText::FormatInteger(value, Culture::Current()); }

}  // namespace

void CarUiContainer::Configure(const std::string& carName, const std::string& carSprite, int32_t carPrice,
                               int32_t carLevel, float carSpawnRate, int32_t carSizeLevel,
                               int32_t carSizePrice, int32_t carMaxLevel) {
  SetText(carNameText, carName);
  if (Image* image = carImage.Get()) image->sprite = carSprite;
  // Widened to 64 bits before adding 1, so the largest 32-bit level cannot overflow. Level 4 shows
  // as "lv. 5".
  SetText(carLevelText, "lv. " + Decimal(static_cast<int64_t>(carLevel) + 1));
  SetText(carPriceText, carLevel == carMaxLevel ? std::string("Max") : FormatAmount(carPrice));
  SetText(carAmountText, "Spawn " + NumberText::FormatFixed(carSpawnRate, 2, Culture::Current()) + "/s");
  SetText(carSizeLevelText, "Size lv. " + Decimal(static_cast<int64_t>(carSizeLevel) + 1));
  SetText(carSizePriceText, carSizeLevel == kMaxSizeLevel ? std::string("Max") : FormatAmount(carSizePrice));
}

void CarUiContainer::UpdateValues(bool canPurchaseCar, bool canPurchaseSize) {
  if (Button* button = purchaseButton.Get()) button->SetInteractable(canPurchaseCar);
  if (Button* button = carSizeButton.Get()) button->SetInteractable(canPurchaseSize);
}

void CarUiContainer::ConfigureUnlockText(int32_t requiredLevel) {
  SetText(carUnlockLvlText, "UNLOCKS\nLvl " + Decimal(static_cast<int64_t>(requiredLevel) + 1));
}

void CarUiContainer::Unlock() {
  // The two groups are switched independently, so a card with just one of them set still changes
  // that one.
  if (GameObject* locked = lockedElements.Get()) locked->SetActive(false);
  if (GameObject* unlocked = unlockedElements.Get()) unlocked->SetActive(true);
}

// Without an `unlockedElements` object this stays false, even after `Unlock`.
bool CarUiContainer::IsUnlocked() const {
  const GameObject* unlocked = unlockedElements.Get();
  return unlocked != nullptr && unlocked->ActiveSelf();
}

}  // namespace bd
