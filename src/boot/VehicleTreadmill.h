#pragma once

#include "engine/base/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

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
