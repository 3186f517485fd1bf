#pragma once

#include <vector>

#include "boot/GameAssets.h"
#include "boot/Tuning.h"

namespace bd {

class CarData;
class GameObject;
class RectTransform;
class Scene;

/// What the rest of the Main scene wires to: the five spawners (the cars parents, siblings
/// in treadmill order) and the treadmill objects.
struct World {
  std::vector<GameObject*> carsParents;
  std::vector<GameObject*> belts;
  GameObject* camera = nullptr;
};

/// Center of treadmill `index` on the world X axis.
float TreadmillX(const WorldTuning& world, int index);

/// Builds the treadmill world into `scene`: belts with rails, spawn points and the catch
/// volume below the drop, the main camera behind the drop of treadmill 0, the earnings
/// tick, car saving, the tap blast and the coin effects flying to `coinCounter` (the counter's
/// coin icon, so they land beside the digits).
World BuildWorld(Scene& scene, const Tuning& tuning, const std::vector<CarData*>& catalogue,
                 const GameEvents& events, RectTransform& coinCounter, GameObject& canvas);

}  // namespace bd
