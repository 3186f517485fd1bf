#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace bd {

/// The earnings tick and the payout. Every `earningsFrequency` seconds it adds each car's
/// earnings to the car's counter (every child of every cars parent); when a car falls it pays
/// the counter into the wallet, doubled while the coins powerup runs, and returns the car to
/// the object pool. One per scene; published in `INSTANCE` at start.
class CarsEarningsManager : public Component {
 public:
  /// The published manager; empty until it started and once its object is destroyed.
  inline static Ref<CarsEarningsManager> INSTANCE;

  /// Tick period, seconds.
  float earningsFrequency = 1.0f;
  /// Seconds since the last tick.
  float timer = 0.0f;
  /// The treadmills' cars parents (their `CarSpawner` objects), in tick order.
  std::vector<Ref<GameObject>> carsParents;
  /// True while the coins x2 powerup runs; false at every start.
  bool coinsPowerupActive = false;

  // Run statistics for reports: cars paid out since the scene started, and their coins.
  int64_t carsFallen = 0;
  int64_t coinsPaidOut = 0;
  /// Of those coins, the ones paid while the powerup doubled them (the doubled amounts).
  int64_t coinsPaidWhileDoubled = 0;

  /// The payout of a fall: pays `accumulatedEarnings` (doubled while the powerup runs,
  /// saturating at 2 147 483 647) into the wallet, whose event answers run at once, then
  /// returns `OBJThatFell` to the object pool. `targetPos` (the fall position) is where the
  /// payout's "+N" rises from (`PayoutPopups`), when the scene has one.
  void CarFellTriggered(glm::vec3 targetPos, int32_t accumulatedEarnings, GameObject& OBJThatFell);
  /// Starts doubling payouts (answers the powerup's start).
  void ActivateCoinsPowerup();
  /// Stops doubling payouts (answers the powerup's end).
  void EndCoinsPowerup();
  /// What a fall with `accumulatedEarnings` pays: the count, doubled while `doubled`,
  /// saturating at both ends of the int32 range instead of wrapping.
  static int32_t PayoutAmount(int32_t accumulatedEarnings, bool doubled);

  void Start() override;
  void Update() override;

 private:
  // Adds one tick's earnings to every car of every cars parent.
  void Tick();
};

}  // namespace bd
