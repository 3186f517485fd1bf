#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/EventArgs.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace bd {

class Car;
class CarData;

/// Makes the owned car models of one treadmill appear on its belt. Each model has its own
/// timer, whose interval shrinks with the model's stored level; cars come from the object
/// pool at the spawn points in turn and become children of this object, which is therefore
/// the treadmill's cars parent. The treadmill at sibling position k spawns once the level
/// shown to the player (stored level + 1) reaches 10 k.
class CarSpawner : public Component {
 public:
  /// Its children are the spawn points, in child order.
  Ref<GameObject> spawningPositionsParent;
  /// Index of the next spawn point to use (shared by all models).
  int32_t spawningPositionIndex = 0;
  /// The models this treadmill spawns; catalogue assets that outlive the scene.
  std::vector<const CarData*> carDatas;
  /// Each model's timer, seconds, one per entry of `carDatas`; zeros at start. A spawn takes
  /// one interval off it, so what it ran past the interval counts towards the next car.
  std::vector<float> carTimers;
  /// Run statistic for reports: cars this spawner has placed, restored ones included.
  int64_t carsSpawned = 0;
  /// Half-extents (across the belt, along it) of the box around a spawn point that a car of
  /// scale 1 keeps occupied (a car of scale s keeps s times as much). A model whose car is due
  /// while every spawn point is occupied waits, timer full, until one is clear: a new car
  /// dropped onto the last one would ride on it and the next ones would heap up. Zero: the
  /// points are never looked at.
  glm::vec2 spawnClearance{0.0f};
  /// Units per second along world +Z (the way the belt carries) a car spawned by its timer
  /// starts with: a car starting at rest is slow to leave its point clear for the next.
  float spawnSpeed = 0.0f;

  /// Spawns one car of the record's model at the next spawn point (a null model does nothing).
  void SpawnCar(const CarArgs& args);
  /// Spawns one car of `carData` at the first clear spawn point from the next one in turn;
  /// false, spawning nothing, when every point is occupied (see `spawnClearance`). The car
  /// starts at `spawnSpeed`.
  bool TrySpawnCar(const CarData& carData);
  /// Whether no car under this object keeps the spawn point at world `point` occupied.
  bool IsSpawnPointClear(const glm::vec3& point) const;
  /// Spawns one car of `carData` at world `spawnPosition` with the world rotation of
  /// `localEulerAngles` (degrees), as a child of this object with a freshly drawn size.
  /// Returns the car, or null when the model's template is unknown (logged by the pool).
  GameObject* SpawnCar(const CarData& carData, glm::vec3 spawnPosition, glm::vec3 localEulerAngles);
  /// Answers a size purchase: re-sizes every car of the record's model under this object.
  void CarSizePurchasedCallback(const CarArgs& args);
  /// Gives `car` a new random size for its model's stored size level.
  void UpdateCarSize(Car& car);
  /// Whether the player's level has reached this treadmill (sibling index x 10 <= level + 1).
  /// Without a published level manager the level counts as 0.
  bool CanSpawn() const;
  /// Whether treadmill `treadmillIndex` spawns at the stored `level` (index x 10 <= level + 1).
  static bool TreadmillReached(int64_t treadmillIndex, int64_t level);

  void Start() override;
  void Update() override;

 private:
  // Pool spawn at the world pose, re-parent here keeping it, then a fresh size.
  GameObject* SpawnAt(const CarData& carData, const glm::vec3& position, const glm::quat& rotation);
  // The model's size for its stored size level; 1 when the model has no size table.
  float DrawCarSize(const CarData& carData);
};

}  // namespace bd
