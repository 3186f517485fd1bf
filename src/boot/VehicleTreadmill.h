#pragma once

#include "platform/Component.h"
#include "platform/MeshRenderer.h"
#include "platform/Ref.h"
#include "platform/Rigidbody.h"

namespace bd {

/// One vehicle of the team match, on an object tagged "Vehicle": its body, the part that
/// shows its team's colour and its team. The body is held kinematic (frozen) until the match
/// starts.
class VehicleTreadmill : public Component {
 public:
  /// The tag every vehicle carries.
  static constexpr const char* kVehicleTag = "Vehicle";

  /// The vehicle's body; kinematic until the match starts.
  Ref<Rigidbody> myRB;
  /// The mesh that shows the team colour.
  Ref<MeshRenderer> vehicleBody;
  /// Team A (true) or team B (false).
  bool isTeamA = false;

  /// Gives `vehicleBody` the material `teamA` when the vehicle is of team A, else `teamB`.
  void SetupTeamColor(const Material& teamA, const Material& teamB);

  void Awake() override;
};

}  // namespace bd
