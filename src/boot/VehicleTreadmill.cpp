#include "boot/VehicleTreadmill.h"

namespace bd {

void VehicleTreadmill::SetupTeamColor(const Material& teamA, const Material& teamB) {
  if (MeshRenderer* body = vehicleBody.Get()) body->GetMaterial() = isTeamA ? teamA : teamB;
}

void VehicleTreadmill::Awake() {
  // Frozen in place until the match starts.
  if (Rigidbody* body = myRB.Get()) body->isKinematic = true;
}

}  // namespace bd
