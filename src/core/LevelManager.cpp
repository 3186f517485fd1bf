#include "core/LevelManager.h"

#include <algorithm>

#include "core/CarData.h"
#include "core/CarProgress.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace bd {

void LevelManager::Awake() {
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
  level = prefs.GetInt(kLevelKey, 0);
  progressionPercent = prefs.GetFloat(kProgressKey, 0.0f);
  std::string stored = prefs.GetString(kHighestPriceKey, "0");
  auto parsed = BigAmount::ParseStoredText(stored);
  if (!parsed) {
    // The price stays zero and is replaced by the next car purchase.
    Log::Error("{} (stored highest vehicle price: \"{}\")", parsed.error(), stored);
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

void LevelManager::CarPurchasedCallback(const CarArgs& args) {
  progressionPercent = std::clamp(progressionPercent + percentIncreasePerCarPurchased, 0.0f, 1.0f);
  ShowBar();
  const CarData& carData = *args.carData;
  int32_t boughtLevel = CarProgress::GetCarLevel(GetEngine().Prefs(), carData);
  BigAmount nextPrice(carData.GetCarUpgradePrice(boughtLevel));
  if (highestVehiclePrice < nextPrice) highestVehiclePrice = nextPrice;
  SaveData();
}

void LevelManager::CarSizePurchasedCallback() {
  progressionPercent = std::clamp(progressionPercent + percentIncreasePerCarSizePurchased, 0.0f, 1.0f);
  ShowBar();
  SaveData();
}

void LevelManager::IncreaseLevel() {
  ++level;
  progressionPercent = 0.0f;
  SaveData();
  ShowBar();
}

BigAmount LevelManager::GetLevelReward() const { return highestVehiclePrice * BigAmount(5); }

BigAmount LevelManager::GetLevelVideoReward() const { return GetLevelReward() * BigAmount(3); }

void LevelManager::SetLevelNineTeen() {
  level = 100;
  IncreaseLevel();
}

}  // namespace bd
