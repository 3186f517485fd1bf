/*
 * Works out what a car earns from its model and stored level, and turns a fall into the catch
 * volume into a payout. The earnings manager acts first, with the place, the coins and the car;
 * the coin effect follows. Without a manager the fall is only logged, and neither payout nor
 * effect happens.
 */
#include "world/Car.h"

#include <limits>

#include "actions/CoinEffectsManager.h"
#include "core/CarData.h"
#include "core/CarProgress.h"
#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "world/CarEarnings.h"
#include "world/CarsEarningsManager.h"

namespace bd {

int32_t Car::GetEarnings() const {
  if (carData == nullptr) return 0;
  const int32_t level = CarProgress::GetCarLevel(GetEngine().Prefs(), *carData);
  // A damaged store could hold the largest level; one more must not overflow.
  const int32_t earningLevel = level == std::numeric_limits<int32_t>::max() ? level : level + 1;
  return carData->GetCarEarnings(earningLevel);
}

int32_t Car::GetAccumulatedEarnings() const {
  const CarEarnings* earnings = GetGameObject().GetComponent<CarEarnings>();
  // The counter is kept by CarEarnings, which in turn adds this car's GetEarnings to it at each
  // update.
  return earnings != nullptr ? earnings->GetAccumulatedEarnings() : 0;
}

void Car::OnTriggerEnter(Collider& other) {
  if (!other.GetGameObject().CompareTag(kDeathVolumeTag)) return;
  CarsEarningsManager* manager = CarsEarningsManager::INSTANCE.Get();
  if (manager == nullptr) {
    Log::Error("A car fell but no CarsEarningsManager has started; it stays where it is.");
    return;
  }
  // Read before the manager gets the car, because a pooled car's counter goes back to 0 when it is
  // spawned again.
  const int32_t coins = GetAccumulatedEarnings();
  manager->CarFellTriggered(GetTransform().Position(), coins, GetGameObject());
  // Back in the pool by now, the car still stands where it fell.
  if (CoinEffectsManager* effects = CoinEffectsManager::INSTANCE.Get())
    effects->CarFellTriggered(GetTransform().Position());
}

}  // namespace bd
