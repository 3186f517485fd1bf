#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace bd {

class CarSpawner;
class Engine;
class Scene;

/// Keeps the cars on each belt at the most it has held, for measurements with many cars: a
/// car that falls into the drop is made again at the belt's spawn points, at its far end, as
/// the belt's spawner makes a bought car, so the belts keep the spread of cars the game has
/// in steady play (from the far end down to the drop) for as long as a run lasts.
class BeltRefill {
 public:
  /// Puts back, on every belt of the active scene, the cars it lacks since the most it held,
  /// as many as its spawn points have room for this frame.
  void Feed(Engine& engine);

  /// Cars put back so far.
  int64_t Refilled() const { return refilled; }

 private:
  // The belts of `scene`, looked up once it has any: a search of the scene costs a frame dearly.
  const Scene* scene = nullptr;
  std::vector<Ref<CarSpawner>> spawners;
  std::unordered_map<uint64_t, int> most;  // spawner object id, the most cars seen on its belt
  int64_t refilled = 0;
};

}  // namespace bd
