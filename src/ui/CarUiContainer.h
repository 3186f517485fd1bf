#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/Text.h"

namespace bd {

/// One card of a treadmill's car shop: shows a car model's name, picture, level, next level
/// price, spawn rate, size level and next size price, and carries the model's three buttons
/// (buy a level, buy a size level, unlock by video). Passive: the shop fills it, sets its
/// buttons and switches it from the locked look (its look when built) to the unlocked one.
class CarUiContainer : public Component {
 public:
  /// The highest size level; its price text reads "Max".
  static constexpr int32_t kMaxSizeLevel = 3;

  /// Widgets shown while the card is locked.
  Ref<GameObject> lockedElements;
  /// Widgets shown once the card is unlocked.
  Ref<GameObject> unlockedElements;
  Ref<Text> carNameText;
  Ref<Text> carLevelText;
  /// Price of the next level, or "Max".
  Ref<Text> carPriceText;
  /// The spawn rate ("Spawn 0.50/s").
  Ref<Text> carAmountText;
  Ref<Text> carSizeLevelText;
  /// Price of the next size level, or "Max".
  Ref<Text> carSizePriceText;
  /// The level at which the card unlocks.
  Ref<Text> carUnlockLvlText;
  Ref<Image> carImage;
  /// Buys the next car level.
  Ref<Button> purchaseButton;
  /// Buys the next size level.
  Ref<Button> carSizeButton;
  /// Unlocks the card for a rewarded video.
  Ref<Button> unlockButton;
  /// Optional: the "NEW" badge of a card a level-up has just opened (shown by `NewCardMarks`).
  Ref<GameObject> newBadge;

  /// Fills the texts and the picture. `carLevel` and `carSizeLevel` count from 0 and show as
  /// one more; a price shows as "Max" when its level equals its maximum (`carMaxLevel`, 3);
  /// `carSpawnRate` is spawns per second, shown with two decimals.
  void Configure(const std::string& carName, const std::string& carSprite, int32_t carPrice, int32_t carLevel,
                 float carSpawnRate, int32_t carSizeLevel, int32_t carSizePrice, int32_t carMaxLevel);
  /// Makes the purchase button usable exactly when `canPurchaseCar` and the size button
  /// exactly when `canPurchaseSize`; both stay visible.
  void UpdateValues(bool canPurchaseCar, bool canPurchaseSize);
  /// Shows "UNLOCKS" over "Lvl " and `requiredLevel` + 1 (the level as the level bar shows it).
  void ConfigureUnlockText(int32_t requiredLevel);
  /// Switches to the unlocked look; a second call changes nothing.
  void Unlock();
  /// Whether the card shows its unlocked look.
  bool IsUnlocked() const;

  Button* GetPurchaseButton() const { return purchaseButton.Get(); }
  Button* GetSizeButton() const { return carSizeButton.Get(); }
  Button* GetUnlockButton() const { return unlockButton.Get(); }
};

}  // namespace bd
