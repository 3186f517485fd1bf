#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class VehicleTreadmill;

/// Drives a team match vehicle once the match runs: it heads for the nearest vehicle of the
/// other team still in play, to ram it off, weaving a little so no two meet head-on forever.
/// The player's selected vehicle drives harder. Only while its wheels are on the deck.
class MatchDriver : public Component {
 public:
  /// The vehicle driven; the one on this object when empty at start.
  Ref<VehicleTreadmill> vehicle;
  /// Cruising speed, units per second.
  float speed = 3.4f;
  /// Largest change of velocity the drive makes, units per second².
  float maxAcceleration = 7.5f;
  /// Speed and acceleration factor of the selected vehicle.
  float selectedBoost = 1.45f;
  /// Turning: radians per second per radian off course, and at most this many radians per second.
  float turnGain = 5.0f;
  float maxTurnRate = 4.0f;
  /// Deck top (world Y): the vehicle drives while its position is within a unit of it.
  float deckTop = 0.0f;

  void Start() override;
  void FixedUpdate() override;

 private:
  float weavePhase = 0.0f;
};

}  // namespace bd
