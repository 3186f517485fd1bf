#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CarData.h"
#include "core/GameEvent.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/RectTransform.h"
#include "ui/CarUiContainer.h"

namespace bd {

class PreferenceStore;

/// Builds one card under `parent` (as its last child) in the locked look and returns it.
using CarUiContainerTemplate = std::function<CarUiContainer&(GameObject& parent)>;

/// The car shop of one treadmill: a scrolling list of car cards, one per model of
/// `carsData`, built at start and refreshed every 3 seconds and after each purchase. Sells
/// car levels and size levels for coins, unlocks single cards for a rewarded video and keeps,
/// per treadmill and card, whether the card is unlocked ("CarUnlockedCarScrollView" + treadmill
/// index + "Car" + card index, 1 when unlocked). Its treadmill index is the position of its
/// object's parent among that parent's siblings. A purchase is checked again when clicked:
/// when the player can no longer afford it, the level is at its maximum or the price has
/// changed since the last refresh, the click only refreshes the cards.
class CarScrollView : public Component {
 public:
  /// The highest size level.
  static constexpr int32_t kMaxSizeLevel = 3;
  /// Seconds between two refreshes of the cards (game time).
  static constexpr float kRefreshPeriod = 3.0f;
  /// Cards unlocked at every start whatever the level.
  static constexpr int kFirstCars = 4;
  /// Levels between the first cards of two neighbouring treadmills.
  static constexpr int kLevelsPerTreadmill = 10;
  /// Start of the unlocked keys.
  static constexpr const char* kUnlockedKeyPrefix = "CarUnlockedCarScrollView";
  /// Sound indices of a purchase and of a video reward.
  static constexpr int kPurchaseSound = 0;
  static constexpr int kRewardSound = 4;

  /// Parent of the cards: child i is the card of `carsData[i]`; it holds nothing else.
  Ref<RectTransform> carUIContainersParent;
  /// Builds a card, copied once per car model.
  CarUiContainerTemplate carUiContainerTemplate;
  /// The models sold here, in card order (catalogue assets).
  std::vector<const CarData*> carsData;
  /// True once every card has been built.
  bool initialized = false;
  /// Raised after a car level is bought, with a CarArgs of the model.
  GameEvent* carPurchasedEvent = nullptr;  // an application asset
  /// Raised after a size level is bought, with a CarArgs of the model.
  GameEvent* carSizePurchasedEvent = nullptr;  // an application asset

  /// The stored car level of a model (0 when absent), as every other reader sees it.
  static int32_t GetCarLevel(const PreferenceStore& prefs, const CarData& carData);
  /// The stored size level of a model (0 when absent).
  static int32_t GetCarSizeLevel(const PreferenceStore& prefs, const CarData& carData);
  /// The unlocked key of a card: "CarUnlockedCarScrollView", treadmill index, "Car", card index.
  static std::string CarUnlockedKey(int scrollViewIndex, int carIndex);
  /// True exactly when the card's unlocked key holds 1.
  static bool GetCarUnlockedState(const PreferenceStore& prefs, int scrollViewIndex, int carIndex);
  /// Stores 1 under the card's unlocked key.
  static void SaveCarUnlockedState(PreferenceStore& prefs, int scrollViewIndex, int carIndex);

  /// The stored level (from 0) that unlocks card `carIndex` of treadmill `scrollViewIndex`.
  static int RequiredLevelForCar(int scrollViewIndex, int carIndex);
  /// Whether that card is unlocked once the player has been at the stored `level`: the first
  /// cards always, the others from their required level on (unlocks are never taken back).
  static bool UnlockedAtLevel(int64_t level, int scrollViewIndex, int carIndex);
  /// Whether the shop sells the next car level of a model at `carLevel` (below its maximum).
  static bool SellsCarLevel(const CarData& carData, int32_t carLevel);
  /// Whether the shop sells the next size level of a model at `carSizeLevel` (below 3).
  static bool SellsCarSize(int32_t carSizeLevel);

  bool IsInitialized() const { return initialized; }
  /// Refreshes every card: values, button states and click actions, and the unlocked look.
  void UpdateElements();
  /// Unlocks every card whose required level (card index + 10 × treadmill index) the current
  /// level has reached. Without a published level manager the level counts as 0.
  void CheckIfShouldUnlockCar();
  /// Unlocks cards 0 to 3 whatever the level.
  void UnlockFirstCars();
  /// Logs "Trying to unlock : " and the card index, then unlocks that card.
  void TryUnlockingCar(int carIndex);
  /// The stored unlocked state of one of this shop's cards.
  bool GetLocalCarUnlockedState(int carIndex) const;
  /// The treadmill index: the sibling position of this object's parent (0 for a root).
  int TreadmillIndex() const;
  /// Card `carIndex`, or null outside the built cards.
  CarUiContainer* GetCard(int carIndex) const;
  /// Number of cards built.
  int CardCount() const;

  void Start() override;

 private:
  void Initialize();
  void InitializeCarData(const CarData& carData, int buttonIndex);
  void UpdateElement(int carUiContainerIndex, CarUiContainer& carUiContainer);
  // Build and refresh steps of one card: values, buttons, click actions, unlocked look.
  void UpdateCard(const CarData& carData, int carUiContainerIndex, CarUiContainer& carUiContainer);
  void CarPurchaseButtonClickedCallback(int32_t carUpgradePrice, const CarData& carData);
  void CarSizeButtonClickedCallback(int32_t carSizePrice, const CarData& carData);
  void UnlockByVideo(int carIndex);
  int GetMinRequiredLevelForCar(int carIndex) const;
  void UnlockCar(int carIndex);
  void SaveCarLevel(const CarData& carData, int32_t carLevel);
  void SaveCarSizeLevel(const CarData& carData, int32_t carSizeLevel);
  void PurchaseFeedback();
};

}  // namespace bd
