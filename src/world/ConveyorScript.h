#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class Collider;
class Rigidbody;

/// A treadmill belt: keeps the bodies inside its trigger volume, pushes each of them every
/// rendered frame towards world +Z with a force of `conveyorDriveSpeed` newtons, and scrolls
/// the vertical texture offset of the renderer on its own object so the belt looks as if it
/// moves. The trigger collider sits on the belt's object, whose components get its events.
class ConveyorScript : public Component {
 public:
  /// False stops the texture scroll; the push goes on regardless.
  bool conveyorOn = true;
  /// Newtons applied to each listed body per frame, and factor of the texture scroll.
  float conveyorDriveSpeed = 1.0f;
  /// True makes the belt only scroll its texture: no push, and its list is never pruned.
  bool lockOrientationOfCollidingObjects = false;
  /// Texture sizes scrolled per unit of speed per second.
  float conveyorBeltMaterialOffsetConstant = 1.0f;
  /// Accumulated vertical texture offset, texture sizes; grows without wrapping.
  float conveyorBeltMaterialOffset = 0.0f;
  /// Bodies inside the trigger, once per collider that entered (a body may appear twice);
  /// empty at start; entries read empty once their body is destroyed.
  std::vector<Ref<Rigidbody>> listOfRigidbodiesOnConveyor;

  /// Sets `conveyorDriveSpeed`, newtons.
  void SetSpeed(float speed);

  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void ScrollTexture();
  void PushBodies();
  void PruneDestroyed();
};

}  // namespace bd
