#include "app/BeltRefill.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "world/CarSpawner.h"

namespace bd {
namespace {

// A car this far below the belt surface is falling into the drop: it no longer counts.
constexpr float kFallingBelow = -1.0f;

// Every child of a cars parent is a car (the spawner makes them its children); a pooled one
// is inactive. No component lookup: this runs every frame over every car.
int CarsOnBelt(const CarSpawner& spawner) {
  const Transform& parent = spawner.GetTransform();
  int cars = 0;
  for (int i = 0; i < parent.ChildCount(); ++i) {
    const Transform& child = parent.GetChild(i);
    if (child.Owner().ActiveSelf() && child.Position().y >= kFallingBelow) ++cars;
  }
  return cars;
}

}  // namespace

void BeltRefill::Feed(Engine& engine) {
  Scene* active = engine.ActiveScene();
  if (active == nullptr) return;
  if (active != scene || spawners.empty()) {
    scene = active;
    spawners.clear();
    for (CarSpawner* spawner : active->FindAll<CarSpawner>()) spawners.emplace_back(spawner);
  }
  for (const Ref<CarSpawner>& ref : spawners) {
    CarSpawner* spawner = ref.Get();
    if (spawner == nullptr) continue;
    int& target = most[spawner->GetGameObject().InstanceId()];
    const int cars = CarsOnBelt(*spawner);
    target = std::max(target, cars);
    // The models in turn, as the restored cars are; a spawn point still occupied by the last
    // car made waits for a later frame.
    for (int missing = target - cars; missing > 0 && !spawner->carDatas.empty(); --missing) {
      const CarData* model = spawner->carDatas[static_cast<size_t>(refilled) % spawner->carDatas.size()];
      if (model == nullptr || !spawner->TrySpawnCar(*model)) break;
      ++refilled;
    }
  }
}

}  // namespace bd
