#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class Rigidbody;

/// The plain car drive: every physics step pushes `rig` along this object's forward axis
/// with a constant force.
class CarController : public Component {
 public:
  /// The body to push.
  Ref<Rigidbody> rig;
  /// Newtons along the object's forward axis.
  float forwardForce = 0.0f;

  void FixedUpdate() override;
};

}  // namespace bd
