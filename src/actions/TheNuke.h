#pragma once

#include "engine/base/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Component.h"

namespace bd {

class Collision;

/// One nuke: hangs where it was created (its body is kinematic) for 4 seconds under a pulsing
/// countdown label (4, 3, 2, 1, 0), then falls under gravity; at the first contact of its
/// collider with anything, whether or not the countdown has ended, its explosion effect is
/// set free and played, every car collider within 30 units is shoved with the blast at
/// `nukeForce` (sound and medium haptic impact per collider), and the nuke is destroyed.
class TheNuke : public Component {
 public:
  /// Seconds from the nuke's start to its fall.
  static constexpr float kCountdownSeconds = 4.0f;
  /// World units around the nuke in which car colliders are shoved.
  static constexpr float kBlastRadius = 30.0f;
  /// The countdown label grows to this scale and back...
  static constexpr float kPulseScale = 1.2f;
  /// ...over this many seconds each way...
  static constexpr float kPulseSeconds = 0.5f;
  /// ...this many times (linear, ping-pong).
  static constexpr int kPulseCycles = 3;

  /// Force of the blast on each shoved collider's body; a third of it is the spin torque.
  float nukeForce = 0.0f;
  /// Game-clock time (seconds) at which the nuke falls: its start + 4.
  double timer = 0.0;
  /// The countdown runs; cleared when the nuke falls.
  bool counting = true;
  /// The countdown label the nuke carries.
  Ref<WorldText> countdownText;
  /// The explosion effect; a child of the nuke until the blast.
  Ref<ParticleSystem> nukeParticles;

  /// Sets the fall time and starts the label's pulse.
  void Start() override;
  /// Shows the whole seconds left, or falls once the clock is strictly past `timer`.
  void Update() override;
  /// Explodes at the first contact.
  void OnCollisionEnter(Collision& collision) override;

  /// Ends the countdown: the label empties and the body falls from the next physics step.
  void Drop();
  /// Explodes now, as at a first contact: frees and plays the effect, blasts, destroys the
  /// nuke. Does nothing a second time.
  void Explode();

 private:
  bool exploded = false;
};

}  // namespace bd
