#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class Collider;
class Rigidbody;

/// A treadmill belt: keeps the bodies inside its trigger volume, pushes each of them every
/// fixed physics step towards world +Z with a force of `conveyorDriveSpeed` × kPushPerSpeed
/// newtons, and scrolls the vertical texture offset of the renderer on its own object every
/// drawn frame so the belt looks as if it moves. Pushing on the fixed clock makes the ride the
/// same at every frame rate. The trigger collider sits on the belt's object, whose components
/// get its events.
class ConveyorScript : public Component {
 public:
  /// False stops the texture scroll; the push goes on regardless.
  bool conveyorOn = true;
  /// The belt's speed: each listed body is pushed with this times kPushPerSpeed newtons, and
  /// the texture scrolls in proportion to it.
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

  /// Newtons of continuous push per unit of `conveyorDriveSpeed`. A push of the speed once per
  /// drawn frame at 60 frames a second against 50 physics steps a second gave 1.2 times the
  /// speed; the belt values were tuned that way, so the fixed-step push keeps that strength.
  static constexpr float kPushPerSpeed = 1.2f;

  /// Sets `conveyorDriveSpeed`.
  void SetSpeed(float speed);

  /// Scrolls the texture by the frame's time.
  void Update() override;
  /// Pushes the listed bodies once, then forgets the destroyed ones (unless locked).
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void ScrollTexture();
  void PushBodies();
  void PruneDestroyed();
};

}  // namespace bd
