#include "world/CarSpawner.h"

#include <algorithm>
#include <cmath>

#include "core/CarData.h"
#include "core/CarProgress.h"
#include "core/LevelManager.h"
#include "engine/base/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "world/Car.h"

namespace bd {

namespace {

// Cars leave the spawn points facing world -Z, against the belt.
constexpr glm::vec3 kSpawnEulerAngles{0.0f, 180.0f, 0.0f};
// One treadmill more every this many levels.
constexpr int32_t kLevelsPerTreadmill = 10;

}  // namespace

void CarSpawner::Start() { carTimers.assign(carDatas.size(), 0.0f); }

void CarSpawner::Update() {
  // A locked treadmill keeps its timers as they are.
  if (!CanSpawn()) return;
  const float frame = GetEngine().GetTime().DeltaTime();
  PreferenceStore& prefs = GetEngine().Prefs();
  const size_t models = std::min(carTimers.size(), carDatas.size());
  for (size_t i = 0; i < models; ++i) {
    const CarData* carData = carDatas[i];
    if (carData == nullptr) continue;
    const int32_t level = CarProgress::GetCarLevel(prefs, *carData);
    // Not owned: its timer waits at its value, so the first car comes one full interval
    // after the purchase.
    if (level <= 0) continue;
    // A car due while every spawn point is occupied waits for a clear one. Its timer runs on
    // meanwhile, up to one interval more, and the spawn takes one interval off it, so a short
    // wait (several models due in one frame) costs the model no car; a belt whose points stay
    // occupied gets its cars later.
    const float interval = carData->GetSpawningRate(level);
    if (carTimers[i] >= interval && TrySpawnCar(*carData))
      carTimers[i] = std::max(carTimers[i] - interval, 0.0f);
    carTimers[i] = std::min(carTimers[i] + frame, 2.0f * interval);
  }
}

bool CarSpawner::CanSpawn() const {
  const LevelManager* levels = LevelManager::instance.Get();
  const int64_t level = levels != nullptr ? levels->GetLevel() : 0;
  return TreadmillReached(GetTransform().GetSiblingIndex(), level);
}

bool CarSpawner::TreadmillReached(int64_t treadmillIndex, int64_t level) {
  return treadmillIndex * kLevelsPerTreadmill <= level + 1;
}

void CarSpawner::SpawnCar(const CarArgs& args) {
  if (args.carData == nullptr) return;
  GameObject* points = spawningPositionsParent.Get();
  const int count = points != nullptr ? points->GetTransform().ChildCount() : 0;
  if (count == 0) {
    Log::Error("CarSpawner '{}' has no spawn points; no car spawned.", GetGameObject().name);
    return;
  }
  // A scene value outside the list starts from the point it names modulo the count.
  const int index = ((spawningPositionIndex % count) + count) % count;
  const glm::vec3 position = points->GetTransform().GetChild(index).Position();
  spawningPositionIndex = (index + 1) % count;
  SpawnAt(*args.carData, position, Transform::QuatFromEuler(kSpawnEulerAngles));
}

bool CarSpawner::TrySpawnCar(const CarData& carData) {
  GameObject* points = spawningPositionsParent.Get();
  const int count = points != nullptr ? points->GetTransform().ChildCount() : 0;
  if (count == 0) {
    SpawnCar(CarArgs(&carData));  // logs the missing points
    return true;
  }
  const int next = ((spawningPositionIndex % count) + count) % count;
  for (int k = 0; k < count; ++k) {
    const int index = (next + k) % count;
    if (!IsSpawnPointClear(points->GetTransform().GetChild(index).Position())) continue;
    spawningPositionIndex = (index + 1) % count;
    GameObject* car = SpawnAt(carData, points->GetTransform().GetChild(index).Position(),
                              Transform::QuatFromEuler(kSpawnEulerAngles));
    // A car taken from the pool would start at rest.
    if (car != nullptr && spawnSpeed > 0.0f)
      if (auto* body = car->GetComponent<Rigidbody>()) body->SetVelocity(glm::vec3(0.0f, 0.0f, spawnSpeed));
    return true;
  }
  return false;
}

bool CarSpawner::IsSpawnPointClear(const glm::vec3& point) const {
  if (spawnClearance.x <= 0.0f || spawnClearance.y <= 0.0f) return true;
  const Transform& cars = GetTransform();
  for (int i = 0; i < cars.ChildCount(); ++i) {
    const Transform& car = cars.GetChild(i);
    const glm::vec3 position = car.Position();
    const float scale = std::max(car.localScale.x, 1.0f);
    // A car on top of another at the point occupies it as well; one fallen below the belt not.
    if (position.y < point.y - 2.0f) continue;
    if (std::abs(position.x - point.x) < spawnClearance.x * scale &&
        std::abs(position.z - point.z) < spawnClearance.y * scale)
      return false;
  }
  return true;
}

GameObject* CarSpawner::SpawnCar(const CarData& carData, glm::vec3 spawnPosition,
                                 glm::vec3 localEulerAngles) {
  return SpawnAt(carData, spawnPosition, Transform::QuatFromEuler(localEulerAngles));
}

GameObject* CarSpawner::SpawnAt(const CarData& carData, const glm::vec3& position,
                                const glm::quat& rotation) {
  GameObject* spawned = ObjectPool::Of(GetScene()).Spawn(carData.carTemplate, position, rotation);
  if (spawned == nullptr) return nullptr;
  ++carsSpawned;
  Transform& transform = spawned->GetTransform();
  transform.SetParent(&GetTransform(), true);
  transform.localScale = glm::vec3(DrawCarSize(carData));
  return spawned;
}

void CarSpawner::CarSizePurchasedCallback(const CarArgs& args) {
  if (args.carData == nullptr) return;
  Transform& cars = GetTransform();
  for (int i = 0; i < cars.ChildCount(); ++i) {
    Car* car = cars.GetChild(i).Owner().GetComponent<Car>();
    if (car != nullptr && car->GetCarData() == args.carData) UpdateCarSize(*car);
  }
}

void CarSpawner::UpdateCarSize(Car& car) {
  if (car.GetCarData() == nullptr) return;
  car.GetTransform().localScale = glm::vec3(DrawCarSize(*car.GetCarData()));
}

float CarSpawner::DrawCarSize(const CarData& carData) {
  if (carData.sizeSettings.empty()) return 1.0f;
  // A stored size level outside the model's table (a damaged store) uses the nearest one.
  const int32_t stored = CarProgress::GetCarSizeLevel(GetEngine().Prefs(), carData);
  const auto highest = static_cast<int32_t>(carData.sizeSettings.size()) - 1;
  return carData.GetCarSize(std::clamp(stored, 0, highest), GetEngine().GetRandom());
}

}  // namespace bd
