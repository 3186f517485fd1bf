#include "world/CarsEarningsManager.h"

#include "actions/PayoutPopups.h"

#include <algorithm>
#include <limits>

#include "core/MoneyManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "world/CarEarnings.h"

namespace bd {

void CarsEarningsManager::Start() { INSTANCE = this; }

void CarsEarningsManager::Update() {
  if (timer >= earningsFrequency) {
    Tick();
    timer = 0.0f;
  }
  timer += GetEngine().GetTime().DeltaTime();
}

void CarsEarningsManager::Tick() {
  for (const Ref<GameObject>& entry : carsParents) {
    GameObject* parent = entry.Get();
    if (parent == nullptr) continue;
    Transform& cars = parent->GetTransform();
    // The count is read again after every car: an answer to a tick may change the belt.
    for (int i = 0; i < cars.ChildCount(); ++i)
      if (auto* earnings = cars.GetChild(i).Owner().GetComponent<CarEarnings>())
        earnings->UpdateAccumulatedCoins();
  }
}

int32_t CarsEarningsManager::PayoutAmount(int32_t accumulatedEarnings, bool doubled) {
  // Doubling a counter above half the int32 range would wrap to a negative payout; it stops
  // at the range's end instead.
  const int64_t amount = static_cast<int64_t>(accumulatedEarnings) * (doubled ? 2 : 1);
  return static_cast<int32_t>(
      std::clamp<int64_t>(amount, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void CarsEarningsManager::CarFellTriggered(glm::vec3 targetPos, int32_t accumulatedEarnings,
                                           GameObject& OBJThatFell) {
  const int32_t amount = PayoutAmount(accumulatedEarnings, coinsPowerupActive);
  ++carsFallen;
  coinsPaidOut += amount;
  if (coinsPowerupActive) coinsPaidWhileDoubled += amount;
  if (MoneyManager* wallet = MoneyManager::instance.Get())
    wallet->IncreaseCoins(amount);  // the balance is saved and its event answered before the car leaves
  else
    Log::Error("A car fell with {} coins but there is no wallet; the coins are lost.", amount);
  if (PayoutPopups* popups = PayoutPopups::INSTANCE.Get()) popups->ShowPayout(targetPos, amount);
  ObjectPool::Of(GetScene()).Despawn(OBJThatFell);
}

void CarsEarningsManager::ActivateCoinsPowerup() { coinsPowerupActive = true; }

void CarsEarningsManager::EndCoinsPowerup() { coinsPowerupActive = false; }

}  // namespace bd
