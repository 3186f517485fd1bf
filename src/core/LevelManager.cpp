/*
 * Keeps the level, the bar fill and the highest next-level price in memory, loads them on waking
 * and writes all three back after a purchase or level-up. Purchases fill the bar through a clamped
 * sum, and car purchases can also raise the price from which both rewards are derived. The view is
 * optional: without one, only the drawing is skipped.
 */
#include "core/LevelManager.h"

#include <algorithm>

#include "core/CarData.h"
#include "core/CarProgress.h"
#include "core/StoredValues.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace bd {

void LevelManager::Awake() {
  // A second manager destroys its own object and returns before loading, so the published one
  // stays in place.
  if (instance && instance.Get() != this) {
    GetScene().Destroy(GetGameObject());
    return;
  }
  instance = this;
  Load();
  // Shown even when the highest price could not be read: the level and bar are still right.
  ShowBar();
}

void LevelManager::Load() {
  PreferenceStore& prefs = GetEngine().Prefs();
  level = StoredValues::ReadLevel(prefs, kLevelKey, kMaxLevel);
  progressionPercent = StoredValues::ReadFraction(prefs, kProgressKey);
  std::string stored = StoredValues::ReadNumberText(prefs, kHighestPriceKey, "0");
  auto parsed = StoredValues::ParseFiniteAmount(stored);
  if (!parsed) {
    // The price stays zero and is replaced by the next car purchase.
    Log::Error("{} (stored highest vehicle price: \"{}\")", parsed.error(), StoredValues::Shortened(stored));
    return;
  }
  highestVehiclePrice = *parsed;
}

void LevelManager::ShowBar() {
  if (LevelBarView* view = levelManagerUI.Get()) view->UpdateUI(level, progressionPercent);
}

void LevelManager::SaveData() {
  PreferenceStore& prefs = GetEngine().Prefs();
  prefs.SetInt(kLevelKey, level);
  prefs.SetFloat(kProgressKey, progressionPercent);
  prefs.SetString(kHighestPriceKey, highestVehiclePrice.ToStoredText());
}

float LevelManager::FilledBar(float progress, float increase) {
  return std::clamp(progress + increase, 0.0f, 1.0f);
}

// With base price 100, growth 1.5 and bought level 2, the next price is 225; a highest of 150
// becomes 225, and the rewards are then 1125 and 3375.
BigAmount LevelManager::RaisedHighestPrice(const BigAmount& highest, const CarData& carData,
                                           int32_t boughtLevel) {
  BigAmount nextPrice(carData.GetCarUpgradePrice(boughtLevel));
  return highest < nextPrice ? nextPrice : highest;
}

BigAmount LevelManager::LevelRewardFor(const BigAmount& highest) { return highest * BigAmount(5); }

BigAmount LevelManager::LevelVideoRewardFor(const BigAmount& highest) {
  return LevelRewardFor(highest) * BigAmount(3);
}

void LevelManager::CarPurchasedCallback(const CarArgs& args) {
  progressionPercent = FilledBar(progressionPercent, percentIncreasePerCarPurchased);
  ShowBar();
  const CarData& carData = *args.carData;
  // Read back from the store, so the buyer must save the new level before raising the event;
  // otherwise the price would be one level behind.
  int32_t boughtLevel = CarProgress::GetCarLevel(GetEngine().Prefs(), carData);
  highestVehiclePrice = RaisedHighestPrice(highestVehiclePrice, carData, boughtLevel);
  SaveData();
}

void LevelManager::CarSizePurchasedCallback() {
  progressionPercent = FilledBar(progressionPercent, percentIncreasePerCarSizePurchased);
  ShowBar();
  SaveData();
}

void LevelManager::IncreaseLevel() {
  level = std::min(level + 1, kMaxLevel);
  progressionPercent = 0.0f;
  SaveData();
  ShowBar();
}

BigAmount LevelManager::GetLevelReward() const { return LevelRewardFor(highestVehiclePrice); }

BigAmount LevelManager::GetLevelVideoReward() const { return LevelVideoRewardFor(highestVehiclePrice); }

void LevelManager::SetLevelNineTeen() {
  // IncreaseLevel adds the last step, empties the bar, saves and redraws, giving level 101.
  level = 100;
  IncreaseLevel();
}

}  // namespace bd
