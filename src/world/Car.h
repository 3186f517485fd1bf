#pragma once

#include <cstdint>

#include "actions/BlastTarget.h"

namespace bd {

class CarData;
class Collider;

/// A car on a belt: which model it is, what it earns per tick, and the payout when it drops
/// into the catch volume (a trigger tagged exactly "DeathVolume"). Lives on the root of every
/// car template, next to its `CarEarnings`; the blasts find cars through the `BlastTarget` base.
class Car : public BlastTarget {
 public:
  /// Tag of the catch volume below the belts; compared case-sensitively.
  static constexpr const char* kDeathVolumeTag = "DeathVolume";

  /// The model of this car, a catalogue asset that outlives the car; set on the template.
  const CarData* carData = nullptr;

  /// The model of this car (null when the template did not set one).
  const CarData* GetCarData() const { return carData; }
  /// Coins per earnings tick at the model's stored level L: the model's earnings at L + 1.
  /// Read afresh at every call, so a purchase raises the next tick. 0 without a model.
  int32_t GetEarnings() const;
  /// Coins collected since the car was taken from the pool (0 without a `CarEarnings`).
  int32_t GetAccumulatedEarnings() const;

  /// On entering the catch volume: pays the counter, returns the car to the pool, then
  /// starts the coin effect at the place of the fall.
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace bd
