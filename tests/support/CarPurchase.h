#pragma once

#include <cstddef>

#include "boot/GameAssets.h"
#include "boot/Tuning.h"
#include "core/CarProgress.h"
#include "core/EventArgs.h"
#include "core/MoneyManager.h"
#include "engine/scene/Engine.h"

namespace bd::test {

/// What a shop card does for a car level of catalogue model `model`: charges its price,
/// stores the next level and raises the car-purchased event.
inline void BuyCarLevel(Engine& engine, const Tuning& tuning, int model) {
  CarData& car = *GetCarCatalogue(engine.GetAssets(), tuning)[static_cast<size_t>(model)];
  PreferenceStore& prefs = engine.Prefs();
  int32_t level = CarProgress::GetCarLevel(prefs, car);
  MoneyManager::instance->IncreaseCoins(-car.GetCarUpgradePrice(level));
  CarProgress::SetCarLevel(prefs, car, level + 1);
  CarArgs args(&car);
  GetGameEvents(engine.GetAssets()).carPurchasedEvent->RaiseEvent(&args);
}

}  // namespace bd::test
