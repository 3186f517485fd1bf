#pragma once

#include <cstdint>

#include "core/EventArgs.h"
#include "core/LevelBarView.h"
#include "engine/scene/Component.h"
#include "engine/text/BigAmount.h"

namespace bd {

class CarData;

/// The player's level (from 0; shown as level + 1) and the fill of the level bar (0..1).
/// Car-level and car-size purchases fill the bar; the level-up empties it. Also remembers
/// the highest next-level price ever faced, the base of the level rewards. Everything is
/// saved after every change under "GeneralLevel", "ProgressionPercent" and
/// "HighestVehiclePrice".
class LevelManager : public Component {
 public:
  static constexpr const char* kLevelKey = "GeneralLevel";
  static constexpr const char* kProgressKey = "ProgressionPercent";
  static constexpr const char* kHighestPriceKey = "HighestVehiclePrice";
  /// The highest level kept, far past what the shop's purchases can fill; a stored level
  /// beyond it is damage and reads as this.
  static constexpr int32_t kMaxLevel = 1'000'000;

  /// The published level manager; the first one created wins.
  inline static Ref<LevelManager> instance;

  Ref<LevelBarView> levelManagerUI;
  float percentIncreasePerCarPurchased = 0.1f;
  float percentIncreasePerCarSizePurchased = 0.05f;
  int32_t level = 0;
  float progressionPercent = 0.0f;
  BigAmount highestVehiclePrice;

  /// Answers a car-level purchase: fills the bar and raises the highest price when the
  /// model's next level costs more. The shop has stored the new level already.
  void CarPurchasedCallback(const CarArgs& args);
  /// Answers a car-size purchase: fills the bar by the size fraction.
  void CarSizePurchasedCallback();
  /// Answers the level-up press: one level up, empty bar.
  void IncreaseLevel();
  int32_t GetLevel() const { return level; }
  /// Five times the highest price.
  BigAmount GetLevelReward() const;
  /// Fifteen times the highest price (the rewarded-video choice).
  BigAmount GetLevelVideoReward() const;
  /// The bar after a purchase that adds `increase`, held within 0..1 (the same rule for car
  /// levels and car sizes).
  static float FilledBar(float progress, float increase);
  /// The highest price after a car level purchase of `carData` that brought it to
  /// `boughtLevel`: the price of its next level when that is higher.
  static BigAmount RaisedHighestPrice(const BigAmount& highest, const CarData& carData, int32_t boughtLevel);
  /// The level-up and welcome-back rewards for a highest price: five times it, and fifteen
  /// times it for the rewarded-video choice.
  static BigAmount LevelRewardFor(const BigAmount& highest);
  static BigAmount LevelVideoRewardFor(const BigAmount& highest);
  /// Developer shortcut: jumps to level 101 with an empty bar.
  void SetLevelNineTeen();
  void SaveData();

  void Awake() override;

 private:
  void Load();
  void ShowBar();
};

}  // namespace bd
